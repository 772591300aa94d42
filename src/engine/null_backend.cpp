/*
 * Builds a NullBackend and hands its ownership to the caller.
 */
#include "engine/null_backend.h"

std::unique_ptr<RenderBackend> MakeNullBackend() { return std::make_unique<NullBackend>(); }
