// The toadstools of the Zelkrin viewer: the same values and bytes as the C++ library.

export interface Toadstool {
  /** The viewer's start second, 0 to 4294967295. */
  readonly seed: number;
  /** The toadstool after generation - 1 others of the seed, 1 to 1000000. */
  readonly generation: number;
  /** sRGB red, green and blue in [0, 1], as the viewer shows it. */
  readonly capColor: [number, number, number];
  /** The same in linear light, as glTF's base colour holds it. */
  readonly linearCapColor: [number, number, number];
}

export interface MeshOptions {
  /** Multiplies every position, 0.000001 to 1000000 (default 1). */
  scale?: number;
  /** Sectors around, 8 to 512 (default 64, the viewer's); each profile takes detail / 2 samples. */
  detail?: number;
  /** "foot" (the default): the stem's lowest point at y = 0; "centre": the middle of the height. */
  origin?: "foot" | "centre";
}

export interface Part {
  /** "cap", "spots" or "stem". */
  name: string;
  /** sRGB as on screen. */
  color: [number, number, number];
  /** x y z per vertex. */
  positions: Float32Array;
  /** x y z per vertex, unit length, flat per facet. */
  normals: Float32Array;
  /** u v per vertex in [0, 1], v down as in glTF. */
  uvs: Float32Array;
  /** Three per triangle, counter-clockwise seen from outside. */
  indices: Uint32Array;
}

export interface Mesh {
  seed: number;
  generation: number;
  /** cap, spots, stem. */
  parts: Part[];
}

export interface Zelkrin {
  /** Throws a TypeError or RangeError for a seed or generation that is not one. */
  grow(seed: number, generation: number): Toadstool;
  /** Throws a RangeError for a scale or detail out of range. */
  buildMesh(toadstool: Toadstool, options?: MeshOptions): Mesh;
  /** The exporter's .glb (binary) or .gltf bytes; throws for a mesh no file could hold. */
  gltfBytes(mesh: Mesh, binary?: boolean): Uint8Array;
  /**
   * Levels of detail in one glTF (MSFT_lod), finest first, as the C++ library writes them:
   * nodes toadstool_LOD0 …, parts cap_LOD0 …, three materials. Throws for a detail, a
   * scale or an order of details the library refuses.
   */
  gltfLodBytes(toadstool: Toadstool, details: number[],
               options?: { scale?: number; binary?: boolean }): Uint8Array;
  /** The library's version, as "3.1.0". */
  version(): string;
}

export default function createZelkrin(options?: object): Promise<Zelkrin>;
