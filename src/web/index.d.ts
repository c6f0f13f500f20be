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
  /** The traits set in place of the seed's ({} for none). */
  readonly traits: Traits;
}

/** An sRGB colour: "#rrggbb", or red, green and blue from 0 to 1. */
export type Color = string | [number, number, number];

/** One spot's place (0 at the apex to 1 at the cap's widest) and size (0.5 to 3, its squared radius). */
export interface SpotTraits { place?: number; size?: number; }

/**
 * A toadstool's traits, each optional: one left out is the seed's. Ranges as traitRanges()
 * gives them (and <zelkrin/traits.h> states them).
 */
export interface Traits {
  capCrown?: number; capWidth?: number; capHeight?: number; capTuck?: number; capRim?: number;
  stemSwell?: number; stemShoulder?: number; stemBulge?: number; stemBulgeHeight?: number;
  stemFoot?: number;
  /** Degrees, 0 to 360. */
  capHue?: number; capSaturation?: number; capValue?: number;
  /** In place of the hue, the saturation and the value. */
  capColor?: Color; spotColor?: Color; stemColor?: Color;
  /** 0 to 12; 5 from every seed. */
  spotCount?: number;
  spots?: SpotTraits[];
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
  /** The traits set of the toadstool it was built from ({} for none). */
  traits: Traits;
  /** cap, spots, stem. */
  parts: Part[];
}

/**
 * Every function checks its arguments and throws, once, a TypeError for one of the wrong
 * kind (a string, a BigInt or a Map where a number or a plain object is wanted, an option
 * that is none) or a RangeError for one of the right kind that the library does not take,
 * its message naming the function and the argument: "grow: generation must be a whole
 * number from 1 to 1000000, not 1.5". A call that fails leaves the package as it was.
 */
export interface Zelkrin {
  /**
   * Throws for a seed or generation that is not one, and for traits that are not a plain
   * object: a TypeError naming the trait for a trait of the wrong kind, a RangeError for one
   * out of its range or unknown.
   */
  grow(seed: number, generation: number, traits?: Traits): Toadstool;
  /** Every trait of the toadstool, the seed's and those set. */
  traitsOf(toadstool: Toadstool): Traits;
  /** Each number trait's range [low, high], and the spots' under "spots". */
  traitRanges(): Record<string, [number, number] | Record<string, [number, number]>>;
  /** The named looks that ship with the library, by name. */
  presets(): Record<string, Traits>;
  /**
   * The toadstool may also be a plain { seed, generation, traits? }, grown again for the
   * call. Throws for options that are not MeshOptions and for a scale or detail out of range.
   */
  buildMesh(toadstool: Toadstool | { seed: number; generation: number; traits?: Traits },
            options?: MeshOptions): Mesh;
  /**
   * The exporter's .glb (binary, the default) or .gltf bytes. A part's arrays may also be
   * plain arrays of numbers. Throws for a mesh no file could hold, naming the part.
   */
  gltfBytes(mesh: Mesh, binary?: boolean): Uint8Array;
  /**
   * Levels of detail in one glTF (MSFT_lod), finest first, as the C++ library writes them:
   * nodes toadstool_LOD0 …, parts cap_LOD0 …, three materials. Throws for a detail, a
   * scale or an order of details the library refuses. binary is true unless false.
   */
  gltfLodBytes(toadstool: Toadstool, details: number[],
               options?: { scale?: number; origin?: "foot" | "centre"; binary?: boolean }): Uint8Array;
  /** The library's version, as "4.0.0". */
  version(): string;
}

export default function createZelkrin(options?: object): Promise<Zelkrin>;
