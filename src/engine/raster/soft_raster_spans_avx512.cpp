// Built with AVX-512 (F and BW); only called once the CPU has said it has both.
#define SPAN_NAMESPACE avx512
#define SPAN_PICK PickSpanAvx512
#include "engine/raster/soft_raster_spans.inc"
