// The viewer's frame in a web page: the toadstool of the address's seed, generation and
// traits (?traits=JSON, a trait file's object), lit as the viewer lights it, with its keys
// and its mouse, and a slider or a colour picker for each trait; or, with ?glb=URL, the
// toadstool of a .glb that zelkrin-export wrote, compressed (--compress) or not.
//   r  the next generation    1  the cap    2  the spots and the stem
//   left drag rotates, right drag and the wheel zoom
import * as THREE from "three";
import { GLTFLoader } from "three/examples/jsm/loaders/GLTFLoader.js";
import { MeshoptDecoder } from "three/examples/jsm/libs/meshopt_decoder.module.js";
import createZelkrin from "../index.js";
import { MSFTLodPlugin } from "../msft_lod.js";

const radiansPerPixel = 0.05;
const zoomPerPixel = 0.01;
const zoomLimits = [0.1, 20];
const startZoom = 3;

// The viewer's fixed-function light: 0.2 x 0.2 global ambient and 0.5 x 0.2 from the
// light, then 0.8 of the light's diffuse colour by the facet's n . l. The light comes from
// the upper right on the viewer's side, fixed to the viewer.
const diffuseLight = `
  uniform vec3 lightDirection;
  float diffuseShare() {
    vec3 n = normalize(normalMatrix * normal);
    return 0.8 * max(dot(n, lightDirection), 0.0);
  }`;
const vertexShader = `${diffuseLight}
  uniform vec3 diffuse;
  varying vec3 lit;
  void main() {
    lit = vec3(0.14) + diffuseShare() * diffuse;
    gl_Position = projectionMatrix * modelViewMatrix * vec4(position, 1.0);
  }`;
const fragmentShader = `
  varying vec3 lit;
  void main() { gl_FragColor = vec4(lit, 1.0); }`;
const lightDirection = new THREE.Vector3(50, 50, 100).normalize();
// The same light on a colour from a texture (a cap painted with its spots, --texture): the
// texture's sRGB values taken as they are, as the viewer takes its colours.
const texturedVertexShader = `${diffuseLight}
  varying float light;
  varying vec2 at;
  void main() {
    light = diffuseShare();
    at = uv;
    gl_Position = projectionMatrix * modelViewMatrix * vec4(position, 1.0);
  }`;
const texturedFragmentShader = `
  uniform sampler2D map;
  varying float light;
  varying vec2 at;
  void main() { gl_FragColor = vec4(vec3(0.14) + light * texture2D(map, at).rgb, 1.0); }`;

const canvas = document.getElementById("frame");
const renderer = new THREE.WebGLRenderer({ canvas, antialias: false, preserveDrawingBuffer: true });
renderer.outputColorSpace = THREE.LinearSRGBColorSpace;
renderer.setClearColor(0x000000, 1);
renderer.setPixelRatio(1);

// glOrtho as the viewer sets it: the shorter side spans 40 units.
function camera(width, height) {
  const half = width > height ? [(40 * width) / (2 * height), 20] : [20, (40 * height) / (2 * width)];
  const c = new THREE.OrthographicCamera(-half[0], half[0], half[1], -half[1], -1000, 1000);
  c.position.set(0, 0, 0);
  return c;
}

// The files' mesh is turned half a turn about y (x and z negated) against the viewer's
// model, and the camera looks from +z where the viewer looks from -z: the viewer's
// rotation R becomes T R T here, T that half turn.
const halfTurn = new THREE.Matrix4().makeRotationY(Math.PI);

const state = {
  z: null,
  seed: 0,
  generation: 1,
  traits: {},  // those set in place of the seed's
  mesh: null,  // the library's mesh shown
  file: null,  // the .glb shown, { url, bytes, named, lod }, or null where the library's mesh is
  rotation: new THREE.Matrix4(),
  zoom: startZoom,
  visible: [true, true],
  // Object 1 (the cap) and object 2 (the spots and the stem) of the library's mesh, and a
  // file's scene, whose meshes each say which of the two they belong to.
  objects: [new THREE.Group(), new THREE.Group(), new THREE.Group()],
  scene: new THREE.Scene(),
  camera: camera(canvas.width, canvas.height),
};
state.scene.add(...state.objects);

function material(color) {
  return new THREE.ShaderMaterial({
    uniforms: { lightDirection: { value: lightDirection }, diffuse: { value: new THREE.Vector3(...color) } },
    vertexShader,
    fragmentShader,
    side: THREE.DoubleSide,
  });
}

function texturedMaterial(map) {
  const raw = map.clone();
  raw.colorSpace = THREE.NoColorSpace;
  raw.needsUpdate = true;
  return new THREE.ShaderMaterial({
    uniforms: { lightDirection: { value: lightDirection }, map: { value: raw } },
    vertexShader: texturedVertexShader,
    fragmentShader: texturedFragmentShader,
    side: THREE.DoubleSide,
  });
}

function partObject(part) {
  const geometry = new THREE.BufferGeometry();
  geometry.setAttribute("position", new THREE.BufferAttribute(part.positions, 3));
  geometry.setAttribute("normal", new THREE.BufferAttribute(part.normals, 3));
  geometry.setIndex(new THREE.BufferAttribute(part.indices, 1));
  return new THREE.Mesh(geometry, material(part.color));
}

// What the renderer holds for the objects shown goes with them.
function clearObjects() {
  const disposed = (object) => {
    if (!object.isMesh) return;
    object.geometry.dispose();
    object.material.uniforms.map?.value.dispose();
    object.material.dispose();
  };
  for (const group of state.objects) {
    group.traverse(disposed);
    group.clear();
  }
}

// Object 1 is the cap, object 2 the spots and the stem, as in the viewer's lists.
function objectIndex(name) {
  return name === "cap" ? 0 : 1;
}

function status(text) {
  document.getElementById("status").textContent = text;
}

function showFields(seedText, generationText) {
  document.getElementById("seed").value = seedText;
  document.getElementById("generation").value = generationText;
}

// The library's toadstool of a seed, a generation and the traits set; the address then
// reloads it. Traits the library refuses are said on the status line, and nothing changes.
function show(seed, generation, traits = state.traits) {
  let toadstool;
  try {
    toadstool = state.z.grow(seed, generation, traits);
  } catch (error) {
    status(error.message);
    showTraits();
    return;
  }
  const mesh = state.z.buildMesh(toadstool, { scale: 1, detail: 64, origin: "centre" });
  clearObjects();
  for (const part of mesh.parts) state.objects[objectIndex(part.name)].add(partObject(part));
  Object.assign(state, { seed, generation, traits, file: null, mesh, toadstool });
  status("");
  showFields(String(seed), String(generation));
  const address = new URL(location.href);
  address.searchParams.delete("glb");
  address.searchParams.set("seed", seed);
  address.searchParams.set("generation", generation);
  if (Object.keys(traits).length) address.searchParams.set("traits", JSON.stringify(traits));
  else address.searchParams.delete("traits");
  history.replaceState(null, "", address);
  showTraits();
  draw();
}

// The traits' controls, made once from the library's ranges: a box that says whether the
// trait is set, and its slider or colour picker, which sets it when moved.
const colourTraits = ["capColor", "spotColor", "stemColor"];
const hsvTraits = ["capHue", "capSaturation", "capValue"];

function traitControls() {
  const panel = document.getElementById("traits");
  const ranges = state.z.traitRanges();
  const names = [...Object.keys(ranges).filter((n) => n !== "spots"), ...colourTraits];
  for (const name of names) {
    const label = document.createElement("label");
    const box = Object.assign(document.createElement("input"), { type: "checkbox", id: `set-${name}` });
    label.append(box, ` ${name}`);
    const input = document.createElement("input");
    input.id = `trait-${name}`;
    if (colourTraits.includes(name)) {
      input.type = "color";
    } else {
      const [low, high] = ranges[name];
      Object.assign(input, { type: "range", min: low, max: high,
                             step: name === "spotCount" ? 1 : "any" });
    }
    input.addEventListener("input", () => setTrait(name, traitValue(name, input.value)));
    box.addEventListener("change", () => setTrait(name, box.checked ? traitValue(name, input.value)
                                                                    : undefined));
    panel.append(label, input, Object.assign(document.createElement("output"), { id: `shown-${name}` }));
  }
  const presets = state.z.presets();
  const menu = document.getElementById("preset");
  for (const name of Object.keys(presets)) menu.append(new Option(name, name));
  menu.addEventListener("change", () => {
    if (state.toadstool) show(state.seed, state.generation, menu.value ? presets[menu.value] : {});
  });
  document.getElementById("clear-traits").addEventListener("click", () => {
    menu.value = "";
    if (state.toadstool) show(state.seed, state.generation, {});
  });
}

function traitValue(name, text) {
  return colourTraits.includes(name) ? text : Number(text);
}

// One trait set or left to the seed, the others kept: a whole cap colour takes the place of
// the hue, the saturation and the value, as in a trait file laid over another.
function setTrait(name, value) {
  if (!state.toadstool) return;
  const traits = { ...state.traits };
  if (value === undefined) delete traits[name];
  else traits[name] = value;
  if (name === "capColor" && value !== undefined) hsvTraits.forEach((n) => delete traits[n]);
  if (hsvTraits.includes(name) && value !== undefined) delete traits.capColor;
  if (name === "spotCount" && traits.spots) traits.spots = traits.spots.slice(0, value ?? 5);
  show(state.seed, state.generation, traits);
}

// The controls at the toadstool's traits: those set checked, the others at the seed's.
function showTraits() {
  if (!state.toadstool) return;
  const every = state.z.traitsOf(state.toadstool);
  for (const input of document.querySelectorAll("#traits input:not([type=checkbox])")) {
    const name = input.id.slice("trait-".length);
    const set = name in state.traits;
    const value = every[name] ?? (name === "capColor" ? hex(state.toadstool.capColor) : undefined);
    if (value !== undefined) input.value = typeof value === "string" ? value : String(value);
    document.getElementById(`shown-${name}`).textContent =
      typeof value === "number" ? String(Math.round(value * 1000) / 1000) : value ?? "";
    document.getElementById(`set-${name}`).checked = set;
    input.previousElementSibling.className = set ? "" : "unset";
  }
}

function hex(color) {
  return "#" + color.map((c) => Math.round(c * 255).toString(16).padStart(2, "0")).join("");
}

// A file's colours are linear; the viewer lights in the sRGB values it shows.
function srgb(linear) {
  return linear <= 0.0031308 ? 12.92 * linear : 1.055 * Math.pow(linear, 1 / 2.4) - 0.055;
}

// The file's materials, each once, lit as the viewer lights them; the file's own go.
function lightFile(scene) {
  const lit = new Map();
  scene.traverse((node) => {
    if (!node.isMesh) return;
    const own = node.material;
    if (!lit.has(own)) {
      const c = own.color;
      lit.set(own, own.map ? texturedMaterial(own.map) : material([srgb(c.r), srgb(c.g), srgb(c.b)]));
    }
    node.material = lit.get(own);
    node.userData.object = objectIndex(own.name);
  });
  for (const own of lit.keys()) {
    own.map?.dispose();
    own.dispose();
  }
}

// The meshes of a .glb where its nodes put them (a compressed file's positions are whole
// numbers that their nodes scale back), lit as the viewer lights them; levels of detail
// through the MSFT_lod plugin, which draws the level that serves the share of the frame
// the toadstool covers.
async function showFile(url) {
  let gltf, bytes;
  try {
    const response = await fetch(url);
    if (!response.ok) throw new Error(`${response.status} ${response.statusText}`);
    bytes = await response.arrayBuffer();
    const loader = new GLTFLoader().setMeshoptDecoder(MeshoptDecoder);
    loader.register((parser) => new MSFTLodPlugin(parser));
    gltf = await loader.parseAsync(bytes, new URL(url, location.href).href);
  } catch (error) {
    status(`cannot show ${url}: ${error.message}`);
    draw();
    return;
  }
  // The viewer's frame holds the middle of the toadstool's height at its centre; the files
  // stand on their foot (or on the middle, with --origin centre).
  gltf.scene.updateMatrixWorld(true);
  const box = new THREE.Box3().setFromObject(gltf.scene);
  gltf.scene.position.y -= (box.min.y + box.max.y) / 2;
  clearObjects();
  lightFile(gltf.scene);
  state.objects[2].add(gltf.scene);
  let lod = null;
  gltf.scene.traverse((node) => { if (node.isLOD && !lod) lod = node; });
  // The file says which toadstool it holds, and its traits, where the exporter wrote it; the
  // controls show them, and r goes on from there with them.
  const extras = gltf.asset.extras ?? {};
  const named = Number.isInteger(extras.seed) && Number.isInteger(extras.generation);
  state.file = { url, bytes, named, lod };
  if (named) {
    const traits = isPlainObject(extras.traits) ? extras.traits : {};
    Object.assign(state, { seed: extras.seed, generation: extras.generation, traits });
    showFields(String(extras.seed), String(extras.generation));
    try {
      state.toadstool = state.z.grow(extras.seed, extras.generation, traits);
      status("");
    } catch (error) {
      status(`the file's traits are refused: ${error.message}`);
    }
    showTraits();
  } else {
    showFields("", "");
    status("the file names no seed and generation");
  }
  draw();
}

function isPlainObject(value) {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function draw() {
  const model = new THREE.Matrix4().multiplyMatrices(halfTurn, state.rotation)
    .multiply(halfTurn).multiply(new THREE.Matrix4().makeScale(state.zoom, state.zoom, state.zoom));
  for (const group of state.objects) {
    group.matrixAutoUpdate = false;
    group.matrix.copy(model);
  }
  state.visible.forEach((shown, i) => { state.objects[i].visible = shown; });
  state.objects[2].traverse((node) => {
    if (node.isMesh) node.visible = state.visible[node.userData.object];
  });
  renderer.render(state.scene, state.camera);
  document.getElementById("level").textContent = levelText(state.file?.lod);
  // What the renderer holds, for a look from outside the page (its tests among them).
  canvas.dataset.geometries = String(renderer.info.memory.geometries);
  canvas.dataset.programs = String(renderer.info.programs.length);
  canvas.dataset.triangles = String(renderer.info.render.triangles);
  canvas.dataset.frames = String(Number(canvas.dataset.frames ?? 0) + 1);
}

// The level of detail that the frame drew, named beside the fields.
function levelText(lod) {
  if (!lod) return "";
  const k = lod.getCurrentLevel();
  if (k < 0) return `no level of ${lod.levels.length} at this size`;
  return `LOD${k} of ${lod.levels.length}, detail ${lod.levels[k].object.userData.detail}`;
}

// The step stands on the left, so it turns about an axis fixed to the screen.
function rotated(dx, dy) {
  const turned = new THREE.Matrix4().makeRotationY(radiansPerPixel * dx).multiply(state.rotation);
  return new THREE.Matrix4().makeRotationX(radiansPerPixel * dy).multiply(turned);
}

function zoomed(pixels) {
  return Math.min(zoomLimits[1], Math.max(zoomLimits[0], state.zoom + zoomPerPixel * pixels));
}

// A seed or generation as the exporter takes it: decimal digits only, spaces around them
// left out; its range in the exporter's words where it is not one.
function wholeNumber(text, name, low, high) {
  const digits = text.trim();
  const value = /^[0-9]{1,18}$/.test(digits) ? Number(digits) : NaN;
  if (!(value >= low && value <= high)) {
    throw new RangeError(`${name} must be a whole number from ${low} to ${high}, not '${text}'`);
  }
  return value;
}

function currentSecond() {
  return Math.floor(Date.now() / 1000) % 4294967296;
}

// The address's traits: a JSON object, or none.
function traitsFromAddress(text) {
  if (!text) return {};
  const traits = JSON.parse(text);
  if (typeof traits !== "object" || traits === null || Array.isArray(traits)) {
    throw new TypeError("the traits must be a JSON object");
  }
  return traits;
}

// The fields' or the address's seed and generation: an empty seed is the current second,
// as the viewer takes it, and an empty generation the first. Text that is not one stays in
// its field, and the status line says what is wrong.
function choose(seedText, generationText) {
  let seed, generation;
  try {
    seed = seedText.trim() === "" ? currentSecond() : wholeNumber(seedText, "seed", 0, 4294967295);
    generation = generationText.trim() === "" ? 1
                                              : wholeNumber(generationText, "generation", 1, 1000000);
  } catch (error) {
    showFields(seedText, generationText);
    status(error.message);
    draw();
    return;
  }
  show(seed, generation);
}

// The next generation of what is shown; a file that names no toadstool has none.
function next() {
  if (!state.file && !state.toadstool) return;  // nothing shown yet: the status says why
  if (state.file && !state.file.named) {
    status("the file names no seed and generation, so it has no next generation");
  } else if (state.generation < 1000000) {
    show(state.seed, state.generation + 1, state.traits);
  }
}

// The name of a download of the library's toadstool: its seed, its generation and each
// trait set, as toadstool-42-1-capColor-c8102e-spotCount-8.glb, numbers to four decimals
// (the file itself holds them whole), spots by place and size (spots-p0.25s2_s0.5).
function downloadName(seed, generation, traits) {
  const text = (value) => typeof value === "number" ? String(Math.round(value * 1e4) / 1e4)
    : Array.isArray(value) ? value.map(text).join(",") : String(value).replace(/^#/, "");
  const spot = (s) => s === null ? "seed"
    : ["place", "size"].filter((k) => s[k] !== undefined).map((k) => k[0] + text(s[k])).join("");
  const named = Object.entries(traits).map(([name, value]) =>
    name === "spots" ? `spots-${value.map(spot).join("_")}` : `${name}-${text(value)}`);
  const name = ["toadstool", seed, generation, ...named].join("-");
  return `${name.length > 200 ? name.slice(0, 199) + "…" : name}.glb`;
}

// The file shown, as it is; else the library's .glb of the toadstool shown, standing on its
// foot as the exporter's files stand, with its traits.
function download() {
  let bytes, name;
  if (state.file) {
    bytes = state.file.bytes;
    name = new URL(state.file.url, location.href).pathname.split("/").pop() || "toadstool.glb";
  } else if (state.mesh) {
    bytes = state.z.gltfBytes(state.z.buildMesh(state.toadstool, { detail: 64 }), true);
    name = downloadName(state.seed, state.generation, state.traits);
  } else {
    return;
  }
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([bytes], { type: "model/gltf-binary" }));
  link.download = name;
  link.click();
  URL.revokeObjectURL(link.href);
}

function listen() {
  let drag = null;
  canvas.addEventListener("contextmenu", (event) => event.preventDefault());
  canvas.addEventListener("mousedown", (event) => {
    drag = { button: event.button, x: event.clientX, y: event.clientY };
    canvas.focus();
  });
  window.addEventListener("mouseup", () => { drag = null; });
  window.addEventListener("mousemove", (event) => {
    if (!drag) return;
    const dx = event.clientX - drag.x;
    const dy = drag.y - event.clientY;  // up is positive, as in the viewer
    drag.x = event.clientX;
    drag.y = event.clientY;
    if (drag.button === 0) state.rotation = rotated(dx, dy);
    if (drag.button === 2) state.zoom = zoomed(dx + dy);
    draw();
  });
  canvas.addEventListener("wheel", (event) => {
    event.preventDefault();
    state.zoom = zoomed(-event.deltaY / 10);
    draw();
  }, { passive: false });
  window.addEventListener("keydown", (event) => {
    if (event.target instanceof HTMLInputElement) return;
    if (event.key === "r") {
      next();
    } else if (event.key === "1" || event.key === "2") {
      const i = Number(event.key) - 1;
      state.visible[i] = !state.visible[i];
      draw();
    }
  });
  document.getElementById("choice").addEventListener("submit", (event) => {
    event.preventDefault();
    choose(document.getElementById("seed").value, document.getElementById("generation").value);
  });
  document.getElementById("download").addEventListener("click", download);
}

const query = new URLSearchParams(location.search);
state.z = await createZelkrin();
listen();
traitControls();
if (query.get("glb")) {
  await showFile(query.get("glb"));
} else {
  try {
    state.traits = traitsFromAddress(query.get("traits"));
  } catch (error) {
    status(`the address's traits are no JSON object: ${error.message}`);
  }
  const said = document.getElementById("status").textContent;
  choose(query.get("seed") ?? "", query.get("generation") ?? "");
  if (said && !document.getElementById("status").textContent) status(said);
}
document.body.dataset.ready = "true";
