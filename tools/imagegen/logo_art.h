// The logo: lettering drawn as filled polygons, slanted, filled with a vertical gradient per
// line of text, lit along their top edges, ringed by a light outline and a dark rim, with a drop
// shadow, on a transparent ground. Colours end up as 5 bits per channel, so each gradient has at
// most 32 steps.
//
// Source text, one directive per line (';' starts a comment line, blank lines are ignored):
//   size W H                  picture size (first directive)
//   slant N D                 shear: a pixel moves right by N/D of its height above its line's base
//   highlight RRGGBB          colour of the top edge row of every letter stroke (a lit bevel)
//   outline RRGGBB            colour of the 1-pixel ring around the letters
//   rim RRGGBB                colour of the 1-pixel ring around the outline
//   shadow RRGGBB DX DY       colour and offset of the shadow cast by letters, outline and rim
//   line TOP BASE RRGGBB RRGGBB   starts a line of lettering: gradient from TOP (first colour)
//                             to BASE (second colour); BASE is also the line the slant pivots on
//   origin X Y                offset added to the points of the polygons that follow
//   poly X,Y X,Y X,Y ...      a polygon of the current line (at least three points)
//   tiles RRGGBB RRGGBB N     a ground of N x N tiles in the two colours, chequered, the first
//                             at the top left (without it the ground is transparent)
//   border RRGGBB             a 1-pixel frame round the picture's edge, over everything else,
//                             its corners left clear
// Within a line the polygons combine by the even-odd rule, so a polygon inside another cuts a
// hole (the counters of A, O and R). A pixel is inside when its centre is.
#pragma once

#include "picture.h"

#include <string_view>

Picture16Result buildLogo(std::string_view source);

// The same drawing at another size, `width` pixels across (the height in proportion): the
// polygons, the lines' rows and the shadow's offset are scaled, while the highlight, outline,
// rim and border stay one pixel wide, so that every size is drawn pixel for pixel rather than
// resampled.
Picture16Result buildLogoScaled(std::string_view source, int width);
