// Runs the Khronos glTF validator on one file and prints its report's counts and messages
// as JSON: node validate_gltf.js VALIDATOR_MODULE_DIR FILE
const fs = require('fs');
const validator = require(process.argv[2]);
validator.validateBytes(new Uint8Array(fs.readFileSync(process.argv[3])))
    .then((report) => {
      const issues = report.issues;
      console.log(JSON.stringify({
        errors: issues.numErrors,
        warnings: issues.numWarnings,
        messages: issues.messages,
      }));
    })
    .catch((error) => {
      console.error(error);
      process.exit(1);
    });
