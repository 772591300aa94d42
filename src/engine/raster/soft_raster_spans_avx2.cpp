// Built with -mavx2; only called once the CPU has said it has AVX2.
#define SPAN_NAMESPACE avx2
#define SPAN_PICK PickSpanAvx2
#include "engine/raster/soft_raster_spans.inc"
