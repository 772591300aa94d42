// Compiles the plain build of the span loops by naming it for the include below, and answers for
// the AVX pickers and CPU checks when those builds are left out.
#define SPAN_NAMESPACE portable
#define SPAN_PICK PickSpanPortable
#include "engine/raster/soft_raster_spans.inc"

namespace raster {
#if !defined(FERRODUNE_AVX2_SPANS)
SpanFn PickSpanAvx2(BlendMode, Fetch, Shade) { return nullptr; }
SpanFn PickSpanAvx512(BlendMode, Fetch, Shade) { return nullptr; }
bool HaveAvx2Spans() { return false; }
bool HaveAvx512Spans() { return false; }
#else
bool HaveAvx2Spans() { return __builtin_cpu_supports("avx2"); }
bool HaveAvx512Spans() { return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw"); }
#endif
}  // namespace raster
