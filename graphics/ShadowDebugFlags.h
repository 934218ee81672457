// Process-wide debug switches of the stencil shadows, off at start; the
// sample toggles them between frames.
#pragma once

// The shadow volumes are added visibly to the picture.
extern bool DrawShadowVolume;
// Every silhouette edge and its extrusion is drawn as white lines.
extern bool DrawPossibleSilhouette;
