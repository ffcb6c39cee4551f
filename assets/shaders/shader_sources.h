// The GLSL sources compiled into the program, without a version line.
#pragma once

extern const char texturedQuadVertexSource[];    // texturedQuad.vert: logo, badge
extern const char texturedQuadFragmentSource[];  // texturedQuad.frag
extern const char textBatchVertexSource[];       // textBatch.vert: every text, a page in one draw
extern const char textBatchFragmentSource[];     // textBatch.frag
extern const char floorVertexSource[];           // floor.vert: the chequered floor
extern const char floorFragmentSource[];         // floor.frag
extern const char backgroundVertexSource[];      // background.vert: the distance-field background
extern const char backgroundFragmentSource[];    // background.frag
