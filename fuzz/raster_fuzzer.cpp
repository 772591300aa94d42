// libFuzzer target: the software rasterizer fed any geometry — upright and
// turned quads, loose triangles, odd texture selections, NaN and huge
// numbers, every blend mode, clip rectangles, one or two threads.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/raster/soft_raster.h"

namespace {

struct Reader {
  const uint8_t* p;
  size_t n;
  uint8_t Byte() {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
  float Float() {
    // Mostly plain numbers near the buffer, sometimes raw bits (NaN, huge).
    const uint8_t kind = Byte();
    if (kind < 200) return static_cast<float>(static_cast<int8_t>(Byte())) + Byte() / 256.0f;
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits = (bits << 8) | Byte();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }
  uint32_t Word() {
    uint32_t w = 0;
    for (int i = 0; i < 4; ++i) w = (w << 8) | Byte();
    return w;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  const int threads = 1 + (in.Byte() & 1);
  SoftRaster r(64, 48, threads);
  const int tw = 1 + in.Byte() % 40, th = 1 + in.Byte() % 40;
  std::vector<uint32_t> texels(static_cast<size_t>(tw) * th);
  for (uint32_t& t : texels) t = (in.Byte() & 1) != 0 ? in.Word() : 0;  // clear texels too, for cutting
  const int tex = r.CreateTexture(tw, th, texels.data());

  std::vector<RasterOp> ops;
  std::vector<Vertex> vertices;
  while (in.n > 0 && ops.size() < 64) {
    const uint8_t kind = in.Byte();
    RasterOp op;
    op.smooth = (kind & 16) != 0;
    if (kind % 8 == 0) {
      op.kind = RasterOp::kClip;
      op.clip_on = (kind & 32) != 0;
      op.clip = {static_cast<int8_t>(in.Byte()), static_cast<int8_t>(in.Byte()), static_cast<int8_t>(in.Byte()),
                 static_cast<int8_t>(in.Byte())};
    } else if (kind % 8 == 1) {
      op.kind = RasterOp::kClear;
      op.colour = in.Word();
    } else {
      op.texture = (kind & 32) != 0 ? tex : ((kind & 64) != 0 ? tex + 1 : 0);  // tex + 1 does not exist
      op.blend = {static_cast<BlendMode>(in.Byte() % 9), true};
      op.first = vertices.size();
      const Colour c = (kind & 128) != 0 ? in.Word() : 0xffffffffu;
      if (kind % 8 < 5) {
        // An upright quad, as sprites come.
        const float x0 = in.Float(), y0 = in.Float(), x1 = in.Float(), y1 = in.Float();
        const float u0 = in.Float(), v0 = in.Float(), u1 = in.Float(), v1 = in.Float();
        const Vertex q[4] = {{x0, y0, u0, v0, c}, {x1, y0, u1, v0, c}, {x1, y1, u1, v1, c}, {x0, y1, u0, v1, c}};
        for (int i : {0, 1, 2, 0, 2, 3}) vertices.push_back(q[i]);
      } else {
        const int count = 3 * (1 + in.Byte() % 4);
        for (int i = 0; i < count; ++i)
          vertices.push_back({in.Float(), in.Float(), in.Float(), in.Float(), (in.Byte() & 1) != 0 ? in.Word() : c});
      }
      op.count = vertices.size() - op.first;
    }
    ops.push_back(op);
  }
  r.Render(ops.data(), ops.size(), vertices.data());
  // The immediate calls as well, on the same geometry.
  for (const RasterOp& op : ops) {
    if (op.kind != RasterOp::kDraw) continue;
    r.SetSmooth(op.smooth);
    r.DrawTriangles(op.texture, vertices.data() + op.first, static_cast<int>(op.count), op.blend);
  }
  return 0;
}
