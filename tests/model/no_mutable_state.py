"""The model library keeps no mutable state at namespace scope: every writable symbol that
nm lists in it is a function's own static (a table computed once) or its guard."""

import subprocess
import sys

library = sys.argv[1]
out = subprocess.run(["nm", "-C", "--defined-only", library], check=True,
                     capture_output=True).stdout.decode(errors="replace")
writable = [line for line in out.splitlines()
            if len(line.split(maxsplit=2)) == 3 and line.split(maxsplit=2)[1] in "BbDdGgSsVv"]
# DW.ref.__gxx_personality_v0 is the compiler's pointer to the C++ unwinder, not state.
offending = [line for line in writable
             if "()::" not in line and "guard variable for" not in line
             and "DW.ref.__gxx_personality_v0" not in line]
print(f"{len(writable)} writable symbols in {library}, all of them functions' own statics"
      if not offending else "\n".join(["writable at namespace scope:", *offending]))
sys.exit(1 if offending else 0)
