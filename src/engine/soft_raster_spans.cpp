// Builds the portable span loops and, unless FERRODUNE_AVX2_SPANS is defined, stubs that report
// and pick no AVX2 loops.
#define SPAN_NAMESPACE portable
#define SPAN_PICK PickSpanPortable
#include "engine/soft_raster_spans.inc"

#if !defined(FERRODUNE_AVX2_SPANS)
namespace raster {
SpanFn PickSpanAvx2(BlendMode, Fetch, Shade) { return nullptr; }
bool HaveAvx2Spans() { return false; }
}  // namespace raster
#else
namespace raster {
bool HaveAvx2Spans() { return __builtin_cpu_supports("avx2"); }
}  // namespace raster
#endif
