// A three.js GLTFLoader plugin for MSFT_lod: a node that names levels of detail becomes a
// THREE.LOD of itself and of its levels, finest first, each shown from the camera distance
// at which the finest level fills the share of the screen (its extras'
// MSFT_screencoverage) below which the level before it no longer serves.
//
//     import { MSFTLodPlugin } from "zelkrin/msft_lod.js";
//     loader.register((parser) => new MSFTLodPlugin(parser, { fov: camera.fov }));
//
// The coverages themselves stay in the LOD's userData.screenCoverage, for a camera that
// chooses by them (an orthographic one, whose distance says nothing of the size).
import { Box3, LOD, MathUtils, Vector3 } from "three";

export class MSFTLodPlugin {
  constructor(parser, { fov = 50 } = {}) {
    this.parser = parser;
    this.name = "MSFT_lod";
    this.fov = fov;
    this.hosts = new Set();
  }

  // The distance at which an object `size` across covers `coverage` of the screen's height.
  distanceFor(size, coverage) {
    return size / (2 * Math.tan(MathUtils.degToRad(this.fov) / 2) * coverage);
  }

  loadNode(index) {
    const definition = this.parser.json.nodes[index];
    const ids = definition.extensions?.[this.name]?.ids;
    // The host itself is loaded as any node, by the loader: this plugin passes it on.
    if (!ids || this.hosts.has(index)) return null;
    this.hosts.add(index);
    const coverage = definition.extras?.MSFT_screencoverage ?? [];
    const levels = [index, ...ids].map((i) => this.parser.getDependency("node", i));
    return Promise.all(levels).then((nodes) => {
      const lod = new LOD();
      lod.name = definition.name ?? "";
      lod.userData.screenCoverage = coverage;
      nodes[0].updateMatrixWorld(true);
      const size = new Box3().setFromObject(nodes[0]).getSize(new Vector3()).y;
      nodes.forEach((node, k) => {
        const from = k === 0 ? 0 : this.distanceFor(size, coverage[k - 1] ?? 1);
        lod.addLevel(node, from);
      });
      return lod;
    });
  }
}
