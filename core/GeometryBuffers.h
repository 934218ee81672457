// The buffers a model hands to the stencil-shadow code.
#pragma once

class VB;
class IB;

struct GeometryBuffers {
  VB* vertexBuffer;
  IB* indexBuffer;
};
