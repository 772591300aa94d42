#pragma once

// The fixed back buffer every frame is drawn into; the window stretches it.
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
