#include "engine/sdl/sdl_backend.h"

#include "engine/screen_size.h"
#include "engine/raster/soft_raster.h"

#include <SDL.h>
#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

SDL_Color ToSdl(Colour c) {
  return SDL_Color{static_cast<Uint8>(c & 255), static_cast<Uint8>((c >> 8) & 255),
                   static_cast<Uint8>((c >> 16) & 255), static_cast<Uint8>(c >> 24)};
}

struct TextureInfo {
  SDL_Texture* tex = nullptr;
  int w = 0, h = 0;
};

class SdlBackend final : public RenderBackend {
 public:
  SdlBackend(SDL_Window* window, std::string driver, bool vsync)
      : window_(window), driver_(std::move(driver)), vsync_(vsync) {}
  ~SdlBackend() override { Finalize(); }

  bool Initialize(bool vsync, std::string& error) override {
    vsync_ = vsync;
    if (window_ == nullptr || UseOwnRasterizer()) {
      // FERRODUNE_RASTER_THREADS=1 draws on the game thread alone, for profiling.
      const char* threads = std::getenv("FERRODUNE_RASTER_THREADS");
      raster_ = std::make_unique<SoftRaster>(kScreenWidth, kScreenHeight, threads != nullptr ? std::atoi(threads) : 0);
      name_ = std::string("own software rasterizer (") + raster_->span_kind() + ", " +
              std::to_string(raster_->threads()) + (raster_->threads() == 1 ? " thread" : " threads") +
              (window_ == nullptr ? ", offscreen)" : ")");
      if (window_ == nullptr) return true;
      // Otherwise SDL would put the window's pixels through a renderer of its own.
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      if (SDL_GetWindowSurface(window_) != nullptr) return true;
      // A window system without a pixel surface still gets a picture from
      // SDL's own software renderer.
      const std::string why = SDL_GetError();
      raster_.reset();
      renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
      if (renderer_ == nullptr) {
        error = "no window surface (" + why + ") and no renderer: " + SDL_GetError();
        return false;
      }
    }
    if (renderer_ == nullptr) {
      error = std::string("no renderer: ") + SDL_GetError();
      return false;
    }
    target_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, kScreenWidth,
                                kScreenHeight);
    if (target_ == nullptr) {
      error = std::string("no render target: ") + SDL_GetError();
      return false;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    name_ = info.name != nullptr ? info.name : "unknown";
    max_texture_ = info.max_texture_width > 0 ? info.max_texture_width : 16384;
    ProbeBlendModes();
    SDL_SetRenderTarget(renderer_, target_);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    return true;
  }

  void Finalize() override {
    raster_.reset();
    if (frame_ != nullptr) SDL_FreeSurface(frame_);
    frame_ = nullptr;
    for (auto& [id, t] : textures_)
      if (t.tex != nullptr) SDL_DestroyTexture(t.tex);
    textures_.clear();
    if (target_ != nullptr) SDL_DestroyTexture(target_);
    target_ = nullptr;
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
  }

  int CreateTexture(int width, int height, const uint32_t* argb) override {
    if (raster_ != nullptr) {
      textures_changed_ = true;
      return raster_->CreateTexture(width, height, argb);
    }
    if (renderer_ == nullptr || width <= 0 || height <= 0 || width > max_texture_ || height > max_texture_) return 0;
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width, height);
    if (t == nullptr) return 0;
    if (argb != nullptr) SDL_UpdateTexture(t, nullptr, argb, width * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    const int id = ++next_id_;
    textures_[id] = {t, width, height};
    textures_changed_ = true;
    return id;
  }

  void DestroyTexture(int texture) override {
    if (raster_ != nullptr) {
      raster_->DestroyTexture(texture);
      textures_changed_ = true;
      return;
    }
    auto it = textures_.find(texture);
    if (it == textures_.end()) return;
    SDL_DestroyTexture(it->second.tex);
    textures_.erase(it);
    textures_changed_ = true;
  }

  // The frame is recorded and only drawn at EndScene when it differs from the
  // last one: an idle menu then costs next to nothing when frames are drawn on the CPU.
  void Clear(Colour colour) override { commands_.push_back({Command::kClear, 0, {}, colour, {}, false, 0, 0, smooth_}); }
  void BeginScene() override {}
  void SetClip(const Rect* rect) override {
    commands_.push_back({Command::kClip, 0, {}, 0, rect != nullptr ? *rect : Rect{}, rect != nullptr, 0, 0, smooth_});
  }
  void SetSmooth(bool smooth) override { smooth_ = smooth; }
  void DrawTriangles(int texture, const Vertex* v, int count, BlendState blend) override {
    if (count <= 0) return;
    commands_.push_back({Command::kDraw, texture, blend, 0, {}, false, vertices_.size(), static_cast<size_t>(count), smooth_});
    vertices_.insert(vertices_.end(), v, v + count);
  }

  void EndScene() override {
    const uint64_t hash = FrameHash();
    // Redraw now and then anyway, in case the window system lost the picture.
    same_frame_ = hash == last_hash_ && !textures_changed_ && ++unchanged_frames_ < 30;
    if (!same_frame_) {
      unchanged_frames_ = 0;
      if (raster_ != nullptr) {
        raster_->Render(commands_.data(), commands_.size(), vertices_.data());
      } else {
        SDL_SetRenderTarget(renderer_, target_);
        for (const Command& c : commands_) {
          smooth_ = c.smooth;
          switch (c.kind) {
            case Command::kClear: DoClear(c.colour); break;
            case Command::kClip: DoSetClip(c.clip_on ? &c.clip : nullptr); break;
            case Command::kDraw:
              DoDrawTriangles(c.texture, vertices_.data() + c.first, static_cast<int>(c.count), c.blend);
              break;
          }
        }
      }
      last_hash_ = hash;
      textures_changed_ = false;
    }
    commands_.clear();
    vertices_.clear();
  }

  void Present() override {
    if (!same_frame_) DoPresent();
    same_frame_ = false;
  }

  void DoClear(Colour colour) {
    const SDL_Color c = ToSdl(colour);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
    SDL_RenderClear(renderer_);
  }


  void DoPresent() {
    if (raster_ != nullptr) {
      if (window_ != nullptr) PresentToWindowSurface();
      return;
    }
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_SetTextureBlendMode(target_, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(renderer_, target_, nullptr, nullptr);  // stretched over the whole window
    SDL_RenderPresent(renderer_);
    SDL_SetRenderTarget(renderer_, target_);
    if (clip_on_) SDL_RenderSetClipRect(renderer_, &clip_);
  }

  void DoSetClip(const Rect* rect) {
    clip_on_ = rect != nullptr;
    if (rect != nullptr) {
      clip_ = SDL_Rect{rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top};
      SDL_RenderSetClipRect(renderer_, &clip_);
    } else {
      SDL_RenderSetClipRect(renderer_, nullptr);
    }
  }


  void DoDrawTriangles(int texture, const Vertex* v, int count, BlendState blend) {
    if (renderer_ == nullptr || count < 3) return;
    TextureInfo* ti = nullptr;
    if (texture != 0) {
      auto it = textures_.find(texture);
      if (it == textures_.end()) return;
      ti = &it->second;
      SDL_SetTextureScaleMode(ti->tex, smooth_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    }
    bool zero_rgb = false;
    const SDL_BlendMode mode = MapBlend(blend.mode, zero_rgb);
    if (ti != nullptr)
      SDL_SetTextureBlendMode(ti->tex, mode);
    else
      SDL_SetRenderDrawBlendMode(renderer_, mode);

    geometry_.clear();
    if (count % 6 == 0) {
      for (int i = 0; i < count; i += 6) {
        if (IsQuad(v + i)) {
          if (!geometry_.empty() && CanBlit(ti, v + i)) Flush(ti);
          if (TryAxisAligned(ti, v + i, zero_rgb)) continue;
        }
        for (int k = 0; k < 6; ++k) geometry_.push_back(ToGeometry(ti, v[i + k], zero_rgb));
      }
    } else {
      for (int k = 0; k < count; ++k) geometry_.push_back(ToGeometry(ti, v[k], zero_rgb));
    }
    Flush(ti);
  }

  bool ReadPixels(std::vector<uint32_t>& argb) override {
    if (raster_ != nullptr) {
      argb.assign(raster_->pixels(), raster_->pixels() + static_cast<size_t>(kScreenWidth) * kScreenHeight);
      return true;
    }
    if (renderer_ == nullptr) return false;
    argb.assign(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0);
    SDL_SetRenderTarget(renderer_, target_);
    return SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, argb.data(), kScreenWidth * 4) == 0;
  }

  std::string Describe() const override {
    if (raster_ != nullptr) return "renderer " + name_ + ", max texture " + std::to_string(max_texture_);
    std::string s = "renderer " + name_ + ", max texture " + std::to_string(max_texture_) + ", custom blends " +
                    (custom_ok_ ? "yes" : "no");
    return s;
  }
  int MaxTextureSize() const override { return max_texture_; }

 private:
  using Command = RasterOp;

  // Eight bytes a step: a busy frame records a few hundred kilobytes of vertices.
  uint64_t FrameHash() const {
    uint64_t h = 1469598103934665603ULL;
    auto mix = [&h](const void* data, size_t n) {
      const auto* p = static_cast<const unsigned char*>(data);
      size_t i = 0;
      for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        h = (h ^ w) * 0x100000001b3ULL;
        h ^= h >> 29;
      }
      for (; i < n; ++i) h = (h ^ p[i]) * 1099511628211ULL;
    };
    for (const Command& c : commands_) {
      const int fields[] = {c.kind, c.texture, static_cast<int>(c.blend.mode), c.blend.tint, static_cast<int>(c.colour),
                            c.clip.left, c.clip.top, c.clip.right, c.clip.bottom, c.clip_on, static_cast<int>(c.count),
                            c.smooth};
      mix(fields, sizeof fields);
    }
    mix(vertices_.data(), vertices_.size() * sizeof(Vertex));
    return h;
  }

  // Decides the window's path; on the GPU path renderer_ is made here.
  bool UseOwnRasterizer() {
    if (driver_ == "software") return true;
    const Uint32 flags = SDL_RENDERER_TARGETTEXTURE | (vsync_ ? static_cast<Uint32>(SDL_RENDERER_PRESENTVSYNC) : 0u);
    if (driver_ != "auto" && !driver_.empty()) {
      SDL_SetHint(SDL_HINT_RENDER_DRIVER, driver_.c_str());
      renderer_ = SDL_CreateRenderer(window_, -1, flags);
      return false;  // asked for by name: a failure is reported, not papered over
    }
    // Without a GPU device node every GL is a CPU rasterizer; skip it without
    // loading it, which would cost start-up time and tens of megabytes.
    if (!HasGpuNode()) return true;
    renderer_ = SDL_CreateRenderer(window_, -1, flags | SDL_RENDERER_ACCELERATED);
    if (renderer_ != nullptr && IsSoftwareRasterizer(renderer_)) {
      // A CPU-emulated GPU is several times slower than our own rasterizer.
      SDL_DestroyRenderer(renderer_);
      renderer_ = nullptr;
    }
    return renderer_ == nullptr;
  }

  // The finished picture goes straight into the window's own pixels,
  // stretched when the window is not 800x600 (the full-screen window).
  void PresentToWindowSurface() {
    SDL_Surface* screen = SDL_GetWindowSurface(window_);
    if (screen == nullptr) return;
    if (frame_ == nullptr) {
      frame_ = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(raster_->pixels()), kScreenWidth,
                                                  kScreenHeight, 32, kScreenWidth * 4, SDL_PIXELFORMAT_ARGB8888);
      if (frame_ == nullptr) return;
      SDL_SetSurfaceBlendMode(frame_, SDL_BLENDMODE_NONE);
    }
    if (screen->w == kScreenWidth && screen->h == kScreenHeight)
      SDL_BlitSurface(frame_, nullptr, screen, nullptr);
    else
      SDL_BlitScaled(frame_, nullptr, screen, nullptr);
    SDL_UpdateWindowSurface(window_);
  }

  static bool HasGpuNode() {
    DIR* d = opendir("/dev/dri");
    if (d == nullptr) return false;
    bool found = false;
    while (const dirent* e = readdir(d))
      if (std::strncmp(e->d_name, "card", 4) == 0 || std::strncmp(e->d_name, "renderD", 7) == 0) found = true;
    closedir(d);
    return found;
  }

  static bool IsSoftwareRasterizer(SDL_Renderer* r) {
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(r, &info);
    if (info.name == nullptr || std::strncmp(info.name, "opengl", 6) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned int);
    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (get == nullptr) return false;
    const unsigned char* name = get(0x1F01);  // GL_RENDERER
    if (name == nullptr) return false;
    const std::string s(reinterpret_cast<const char*>(name));
    return s.find("llvmpipe") != std::string::npos || s.find("softpipe") != std::string::npos ||
           s.find("Software") != std::string::npos;
  }

  void ProbeBlendModes() {
    using F = SDL_BlendFactor;
    auto compose = [](F src, F dst, F src_a, F dst_a) {
      return SDL_ComposeCustomBlendMode(src, dst, SDL_BLENDOPERATION_ADD, src_a, dst_a, SDL_BLENDOPERATION_ADD);
    };
    custom_[static_cast<int>(BlendMode::Add)] =
        compose(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE);
    custom_[static_cast<int>(BlendMode::SrcColour)] = compose(SDL_BLENDFACTOR_SRC_COLOR, SDL_BLENDFACTOR_ONE_MINUS_SRC_COLOR,
                                                              SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE);
    custom_[static_cast<int>(BlendMode::SrcColourAdd)] =
        compose(SDL_BLENDFACTOR_SRC_COLOR, SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE);
    custom_[static_cast<int>(BlendMode::Darken)] =
        compose(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE_MINUS_SRC_COLOR, SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE);
    custom_[static_cast<int>(BlendMode::DarkenAlpha)] =
        compose(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE);
    // One probe texture tells whether this renderer takes custom modes at all.
    SDL_Texture* probe = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, 1);
    custom_ok_ = probe != nullptr && SDL_SetTextureBlendMode(probe, custom_[static_cast<int>(BlendMode::Add)]) == 0;
    if (probe != nullptr) SDL_DestroyTexture(probe);
  }

  SDL_BlendMode MapBlend(BlendMode m, bool& zero_rgb) const {
    zero_rgb = false;
    switch (m) {
      case BlendMode::Opaque: return SDL_BLENDMODE_NONE;
      case BlendMode::Alpha: return SDL_BLENDMODE_BLEND;
      case BlendMode::AddAlpha: return SDL_BLENDMODE_ADD;
      case BlendMode::Multiply: return SDL_BLENDMODE_MOD;
      case BlendMode::Add:
      case BlendMode::SrcColourAdd: return custom_ok_ ? custom_[static_cast<int>(m)] : SDL_BLENDMODE_ADD;
      case BlendMode::SrcColour: return custom_ok_ ? custom_[static_cast<int>(m)] : SDL_BLENDMODE_BLEND;
      case BlendMode::Darken: return custom_ok_ ? custom_[static_cast<int>(m)] : SDL_BLENDMODE_MOD;
      case BlendMode::DarkenAlpha:
        if (custom_ok_) return custom_[static_cast<int>(m)];
        zero_rgb = true;  // black blended by alpha darkens the same way
        return SDL_BLENDMODE_BLEND;
    }
    return SDL_BLENDMODE_BLEND;
  }

  SDL_Vertex ToGeometry(const TextureInfo* ti, const Vertex& v, bool zero_rgb) const {
    SDL_Vertex out{};
    out.position = SDL_FPoint{v.x, v.y};
    out.color = ToSdl(v.colour);
    if (zero_rgb) out.color.r = out.color.g = out.color.b = 0;
    if (ti != nullptr) out.tex_coord = SDL_FPoint{v.u / static_cast<float>(ti->w), v.v / static_cast<float>(ti->h)};
    return out;
  }

  static bool Same(const Vertex& a, const Vertex& b) {
    return a.x == b.x && a.y == b.y && a.u == b.u && a.v == b.v && a.colour == b.colour;
  }
  static bool IsQuad(const Vertex* q) { return Same(q[0], q[3]) && Same(q[2], q[4]); }
  static bool CanBlit(const TextureInfo* ti, const Vertex* q) {
    const Vertex& tl = q[0];
    const Vertex& tr = q[1];
    const Vertex& br = q[2];
    const Vertex& bl = q[5];
    bool ok = tl.y == tr.y && bl.y == br.y && tl.x == bl.x && tr.x == br.x && tl.colour == tr.colour &&
              tl.colour == br.colour && tl.colour == bl.colour;
    if (ti != nullptr) ok = ok && tl.v == tr.v && bl.v == br.v && tl.u == bl.u && tr.u == br.u;
    return ok;
  }
  void Flush(TextureInfo* ti) {
    if (geometry_.empty()) return;
    SDL_RenderGeometry(renderer_, ti != nullptr ? ti->tex : nullptr, geometry_.data(),
                       static_cast<int>(geometry_.size()), nullptr, 0);
    geometry_.clear();
  }

  // Upright quads with one colour go through SDL's copy, cheaper than its
  // geometry path on most renderers.
  bool TryAxisAligned(TextureInfo* ti, const Vertex* q, bool zero_rgb) {
    // Triangles come as (0,1,2)(0,2,3) of a quad tl, tr, br, bl.
    const Vertex& tl = q[0];
    const Vertex& tr = q[1];
    const Vertex& br = q[2];
    const Vertex& bl = q[5];
    if (tl.y != tr.y || bl.y != br.y || tl.x != bl.x || tr.x != br.x) return false;
    if (tl.colour != tr.colour || tl.colour != br.colour || tl.colour != bl.colour) return false;
    if (tr.x <= tl.x || bl.y <= tl.y) return false;
    SDL_Color c = ToSdl(tl.colour);
    if (zero_rgb) c.r = c.g = c.b = 0;
    const SDL_FRect dst{tl.x, tl.y, tr.x - tl.x, bl.y - tl.y};
    if (ti == nullptr) {
      SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
      SDL_RenderFillRectF(renderer_, &dst);
      return true;
    }
    if (tl.v != tr.v || bl.v != br.v || tl.u != bl.u || tr.u != br.u) return false;
    const float u0 = std::min(tl.u, tr.u), v0 = std::min(tl.v, bl.v);
    const SDL_Rect src{static_cast<int>(u0), static_cast<int>(v0), static_cast<int>(std::abs(tr.u - tl.u)),
                       static_cast<int>(std::abs(bl.v - tl.v))};
    if (src.w <= 0 || src.h <= 0) return false;
    int flip = SDL_FLIP_NONE;
    if (tr.u < tl.u) flip |= SDL_FLIP_HORIZONTAL;
    if (bl.v < tl.v) flip |= SDL_FLIP_VERTICAL;
    SDL_SetTextureColorMod(ti->tex, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(ti->tex, c.a);
    SDL_RenderCopyExF(renderer_, ti->tex, &src, &dst, 0.0, nullptr, static_cast<SDL_RendererFlip>(flip));
    SDL_SetTextureColorMod(ti->tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(ti->tex, 255);
    return true;
  }

  SDL_Window* window_;
  std::string driver_;
  bool vsync_;
  std::unique_ptr<SoftRaster> raster_;  // set on the software path
  SDL_Surface* frame_ = nullptr;        // the raster's pixels, as SDL sees them
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* target_ = nullptr;
  std::unordered_map<int, TextureInfo> textures_;
  std::vector<SDL_Vertex> geometry_;
  std::vector<Command> commands_;
  std::vector<Vertex> vertices_;
  uint64_t last_hash_ = 0;
  bool textures_changed_ = true;
  bool same_frame_ = false;
  int unchanged_frames_ = 0;
  SDL_BlendMode custom_[16]{};
  bool custom_ok_ = false;
  bool smooth_ = true;
  bool clip_on_ = false;
  SDL_Rect clip_{};
  int next_id_ = 0;
  int max_texture_ = 16384;
  std::string name_;
};

}  // namespace

std::unique_ptr<RenderBackend> MakeSdlBackend(SDL_Window* window, const std::string& driver) {
  return std::make_unique<SdlBackend>(window, driver, false);
}
