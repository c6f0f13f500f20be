// A three.js GLTFLoader plugin for MSFT_lod: a node that names levels of detail becomes a
// ScreenCoverageLOD of itself and of its levels, finest first, which draws at every frame
// the level that serves the share of the screen's height the object covers there, as the
// file's MSFT_screencoverage (its extras') says: level k down to coverage k. The share is
// measured in the world, through the camera that renders it, so that an instance scaled
// down (a 10 m file as a 12 cm toadstool) changes level at its own size.
//
//     import { MSFTLodPlugin } from "zelkrin/msft_lod.js";
//     loader.register((parser) => new MSFTLodPlugin(parser));
//
// The renderer updates each LOD as it draws it (its autoUpdate); lod.update(camera) does it
// for another camera, and lod.coverageIn(camera) gives the share itself.
import { Box3, LOD, Vector3 } from "three";

const centre = new Vector3();
const axis = new Vector3();

export class ScreenCoverageLOD extends LOD {
  // The share of the camera's view height that the object's height covers, at its centre:
  // its height in the world over the view's height at its depth, which the projection
  // states (a perspective camera's field of view and zoom, an orthographic camera's frame
  // and zoom). Behind the camera, or at it, the share is without bound.
  coverageIn(camera) {
    const { height, centre: middle } = this.userData.screenSize;
    const worldHeight = height * axis.setFromMatrixColumn(this.matrixWorld, 1).length();
    centre.fromArray(middle).applyMatrix4(this.matrixWorld).applyMatrix4(camera.matrixWorldInverse);
    const p = camera.projectionMatrix.elements;
    const w = p[11] * centre.z + p[15];
    return w > 0 ? (worldHeight * p[5]) / (2 * w) : Infinity;
  }

  update(camera) {
    if (this.levels.length === 0) return;
    const coverage = this.coverageIn(camera);
    const down = this.userData.screenCoverage;
    // Below the last level's coverage nothing is drawn, and the current level is -1; a level
    // without a coverage serves down to 0.
    const level = this.levels.findIndex((_, k) => coverage >= (down[k] ?? 0));
    this.levels.forEach(({ object }, k) => { object.visible = k === level; });
    this._currentLevel = level;
  }

  // A ray meets the level drawn, and no other.
  raycast(raycaster, intersects) {
    const level = this.levels[this._currentLevel];
    if (level) raycaster.intersectObject(level.object, true, intersects);
    return false;
  }
}

export class MSFTLodPlugin {
  constructor(parser) {
    this.parser = parser;
    this.name = "MSFT_lod";
    this.hosts = new Set();
  }

  loadNode(index) {
    const definition = this.parser.json.nodes[index];
    const ids = definition.extensions?.[this.name]?.ids;
    // The host itself is loaded as any node, by the loader: this plugin passes it on.
    if (!ids || this.hosts.has(index)) return null;
    this.hosts.add(index);
    const levels = [index, ...ids].map((i) => this.parser.getDependency("node", i));
    return Promise.all(levels).then((nodes) => {
      const lod = new ScreenCoverageLOD();
      lod.name = definition.name ?? "";
      lod.userData.screenCoverage = definition.extras?.MSFT_screencoverage ?? [];
      // The finest level's height and centre in the LOD's own frame, which its levels share.
      nodes[0].updateMatrixWorld(true);
      const box = new Box3().setFromObject(nodes[0]);
      lod.userData.screenSize = {
        height: box.max.y - box.min.y,
        centre: box.getCenter(new Vector3()).toArray(),
      };
      nodes.forEach((node, k) => lod.addLevel(node, k));
      return lod;
    });
  }
}
