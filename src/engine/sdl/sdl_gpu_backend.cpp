/*
 * Draws the game's picture with an SDL renderer. Drawing calls between BeginScene and EndScene are
 * only recorded in frame_; EndScene replays them into a fixed-size target texture, and Present
 * scales that texture into the window. Both steps are skipped when the recording says they aren't
 * needed. During replay, upright single-colour quads become SDL copies or fills and the rest is
 * gathered into geometry batches, with drawing order kept. Initialize has to succeed before
 * anything is drawn, and Finalize gives up the textures and the renderer.
 */
#include "engine/sdl/sdl_gpu_backend.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "engine/raster/recorded_frame.h"
#include "engine/screen_size.h"
#include "engine/sdl/presentation.h"

namespace {

// Red is the lowest byte here, unlike the 0xAARRGGBB of texture pixels: 0x80010203 becomes r 3, g
// 2, b 1, a 128.
SDL_Color ToSdl(Colour c) {
  return SDL_Color{static_cast<Uint8>(c & 255), static_cast<Uint8>((c >> 8) & 255), static_cast<Uint8>((c >> 16) & 255),
                   static_cast<Uint8>(c >> 24)};
}

// The size is kept because vertices give texture positions in texels, while SDL's geometry call
// wants fractions of the texture.
struct TextureInfo {
  SDL_Texture* tex = nullptr;
  int w = 0, h = 0;
};

// Draws through an SDL renderer into a target texture of the back buffer's
// size, stretched over the window at Present.
class SdlGpuBackend final : public RenderBackend {
 public:
  // Takes over the renderer, which Finalize destroys; the presentation is only borrowed and may be
  // null. A null renderer is allowed, and Initialize then reports the failure text.
  SdlGpuBackend(SDL_Renderer* renderer, Presentation* presentation, std::string failure)
      : renderer_(renderer), presentation_(presentation), failure_(std::move(failure)) {}
  ~SdlGpuBackend() override { Finalize(); }

  // The vsync argument is ignored because SDL takes that choice as a flag when the renderer is
  // created.
  bool Initialize(bool, std::string& error) override {
    if (renderer_ == nullptr) {
      error = failure_;
      return false;
    }
    target_ =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, kScreenWidth, kScreenHeight);
    if (target_ == nullptr) {
      error = std::string("no render target: ") + SDL_GetError();
      return false;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    name_ = info.name != nullptr ? info.name : "unknown";
    max_texture_ = info.max_texture_width > 0 ? info.max_texture_width : 16384;
    ProbeBlendModes();
    // The target stays bound from here on, except while DoPresent draws to the window.
    SDL_SetRenderTarget(renderer_, target_);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    return true;
  }

  // Textures go before the renderer, because destroying an SDL renderer frees its textures too and
  // would leave these pointers dangling. Everything is emptied or nulled, so the destructor can
  // run this again after an explicit call.
  void Finalize() override {
    for (auto& [id, t] : textures_)
      if (t.tex != nullptr) SDL_DestroyTexture(t.tex);
    textures_.clear();
    if (target_ != nullptr) SDL_DestroyTexture(target_);
    target_ = nullptr;
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
  }

  int CreateTexture(int width, int height, const uint32_t* argb) override {
    if (renderer_ == nullptr || width <= 0 || height <= 0 || width > max_texture_ || height > max_texture_) return 0;
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width, height);
    if (t == nullptr) return 0;
    if (argb != nullptr) SDL_UpdateTexture(t, nullptr, argb, width * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    // Counting starts at 1, since 0 means both a failed creation and an untextured draw. Ids
    // aren't reused after a texture is destroyed.
    const int id = ++next_id_;
    textures_[id] = {t, width, height};
    frame_.TexturesChanged();
    return id;
  }

  // Draws are replayed at EndScene, not when they are called, and DoDrawTriangles skips ids it
  // can't find. A texture must therefore outlive the EndScene of the frame that uses it.
  void DestroyTexture(int texture) override {
    auto it = textures_.find(texture);
    if (it == textures_.end()) return;
    SDL_DestroyTexture(it->second.tex);
    textures_.erase(it);
    frame_.TexturesChanged();
  }

  void Clear(Colour colour) override { frame_.Clear(colour); }
  void BeginScene() override {}
  void SetClip(const Rect* rect) override { frame_.SetClip(rect); }
  void SetSmooth(bool smooth) override { frame_.SetSmooth(smooth); }
  void DrawTriangles(int texture, const Vertex* v, int count, BlendState blend) override {
    frame_.DrawTriangles(texture, v, count, blend);
  }

  void EndScene() override {
    if (frame_.NeedsDrawing()) {
      SDL_SetRenderTarget(renderer_, target_);
      const std::vector<Vertex>& vertices = frame_.vertices();
      for (const RasterOp& c : frame_.ops()) {
        // Smoothing is stored with each step, so changing it in mid-frame affects only the draws
        // recorded afterwards.
        smooth_ = c.smooth;
        switch (c.kind) {
          case RasterOp::kClear: DoClear(c.colour); break;
          case RasterOp::kClip: DoSetClip(c.clip_on ? &c.clip : nullptr); break;
          case RasterOp::kDraw:
            // The recorded draws share one vertex array, and each step holds its start and length
            // in it.
            DoDrawTriangles(c.texture, vertices.data() + c.first, static_cast<int>(c.count), c.blend);
            break;
        }
      }
    }
    frame_.Forget();
  }

  void Present() override {
    if (frame_.TakeNeedsPresent()) DoPresent();
  }

  bool ReadPixels(std::vector<uint32_t>& argb) override {
    if (renderer_ == nullptr) return false;
    // Without a renderer the caller's vector is left alone; if the read itself fails, it already
    // has its full size of 480000 pixels.
    argb.assign(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0);
    SDL_SetRenderTarget(renderer_, target_);
    return SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, argb.data(), kScreenWidth * 4) == 0;
  }

  std::string Describe() const override {
    return "renderer " + name_ + ", max texture " + std::to_string(max_texture_) + ", custom blends " +
           (custom_ok_ ? "yes" : "no");
  }
  int MaxTextureSize() const override { return max_texture_; }

 private:
  void DoClear(Colour colour) {
    const SDL_Color c = ToSdl(colour);
    // The alpha of the clear colour is dropped and the target is filled as opaque.
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
    SDL_RenderClear(renderer_);
  }

  void DoPresent() {
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    // Copying without blending keeps any alpha left in the target from mixing the picture with the
    // black behind it.
    SDL_SetTextureBlendMode(target_, SDL_BLENDMODE_NONE);
    int out_w = kScreenWidth, out_h = kScreenHeight;
    SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
    const ScaleFilter filter = presentation_ != nullptr ? presentation_->filter : ScaleFilter::Smooth;
    const Viewport v = FitPicture(out_w, out_h, filter);
    if (presentation_ != nullptr) {
      presentation_->viewport = v;
      presentation_->out_w = out_w;
      presentation_->out_h = out_h;
    }
    SDL_SetTextureScaleMode(target_, filter == ScaleFilter::Sharp ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    const SDL_Rect dst{v.x, v.y, v.w, v.h};
    SDL_RenderCopy(renderer_, target_, nullptr, &dst);  // the cleared black is the bars
    SDL_RenderPresent(renderer_);
    SDL_SetRenderTarget(renderer_, target_);
    // The clip was lifted for the window copy, so the last replayed one is put back for the next
    // frame's steps.
    if (clip_on_) SDL_RenderSetClipRect(renderer_, &clip_);
  }

  void DoSetClip(const Rect* rect) {
    clip_on_ = rect != nullptr;
    if (rect != nullptr) {
      // SDL wants a size instead of far edges: left 10 and right 58 give a width of 48.
      clip_ = SDL_Rect{rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top};
      SDL_RenderSetClipRect(renderer_, &clip_);
    } else {
      SDL_RenderSetClipRect(renderer_, nullptr);
    }
  }

  // Sends one recorded draw to SDL, using copies where TryAxisAligned accepts a quad and
  // collecting the other triangles in geometry_. One texture and one blend mode hold for the whole
  // call, so a batch never mixes them.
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
    // SDL keeps the blend mode on the texture for textured drawing and on the renderer for plain
    // fills and geometry.
    if (ti != nullptr)
      SDL_SetTextureBlendMode(ti->tex, mode);
    else
      SDL_SetRenderDrawBlendMode(renderer_, mode);

    geometry_.clear();
    // Only a multiple of six can be made up wholly of quads; other counts go straight to geometry.
    if (count % 6 == 0) {
      for (int i = 0; i < count; i += 6) {
        if (IsQuad(v + i)) {
          // Triangles already waiting must be drawn before a copy, or the copy would end up
          // beneath them. CanBlit must accept every quad that TryAxisAligned accepts; where it
          // accepts more, the cost is just an extra batch.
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

  // Composes the modes SDL has no constant for. In each one the alpha factors are zero for the
  // source and one for the target, so the target's alpha stays as it was.
  void ProbeBlendModes() {
    using F = SDL_BlendFactor;
    auto compose = [](F src, F dst, F src_a, F dst_a) {
      return SDL_ComposeCustomBlendMode(src, dst, SDL_BLENDOPERATION_ADD, src_a, dst_a, SDL_BLENDOPERATION_ADD);
    };
    custom_[static_cast<int>(BlendMode::Add)] =
        compose(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE);
    // The source is weighted by itself, so black leaves the target unchanged. With source 128 over
    // 100 this gives about 64 + 50 = 114, and SrcColourAdd, which keeps the whole target, about
    // 164.
    custom_[static_cast<int>(BlendMode::SrcColour)] = compose(
        SDL_BLENDFACTOR_SRC_COLOR, SDL_BLENDFACTOR_ONE_MINUS_SRC_COLOR, SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE);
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

  // Uses the composed mode if the probe succeeded and a built-in one otherwise. zero_rgb tells the
  // caller to blacken the vertex colours: alpha 64 over a target of 200 then gives 200 * 191 /
  // 255, about 150, as the composed DarkenAlpha would.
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

  // Texel positions become fractions: u 32 in a texture 64 wide gives 0.5. Without a texture the
  // coordinates stay 0.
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
  // Two triangles form a quad when the second repeats the first and third corners of the first,
  // compared exactly. A near miss is still drawn, as plain triangles.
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
    // An empty batch is normal here, for instance when every quad of a draw was copied.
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
    // Mirrored or empty positions are refused, which sends the quad through geometry instead.
    if (tr.x <= tl.x || bl.y <= tl.y) return false;
    SDL_Color c = ToSdl(tl.colour);
    if (zero_rgb) c.r = c.g = c.b = 0;
    const SDL_FRect dst{tl.x, tl.y, tr.x - tl.x, bl.y - tl.y};
    if (ti == nullptr) {
      // The fill blends with the renderer's draw mode, which DoDrawTriangles has already set.
      SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
      SDL_RenderFillRectF(renderer_, &dst);
      return true;
    }
    if (tl.v != tr.v || bl.v != br.v || tl.u != bl.u || tr.u != br.u) return false;
    // A mirrored texture range is turned into a forward rectangle plus a flip: u running from 64
    // to 32 gives x 32, width 32 and a horizontal flip.
    const float u0 = std::min(tl.u, tr.u), v0 = std::min(tl.v, bl.v);
    const SDL_Rect src{static_cast<int>(u0), static_cast<int>(v0), static_cast<int>(std::abs(tr.u - tl.u)),
                       static_cast<int>(std::abs(bl.v - tl.v))};
    // A range under one texel truncates to 0, which a copy can't show, so geometry draws it.
    if (src.w <= 0 || src.h <= 0) return false;
    int flip = SDL_FLIP_NONE;
    if (tr.u < tl.u) flip |= SDL_FLIP_HORIZONTAL;
    if (bl.v < tl.v) flip |= SDL_FLIP_VERTICAL;
    SDL_SetTextureColorMod(ti->tex, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(ti->tex, c.a);
    SDL_RenderCopyExF(renderer_, ti->tex, &src, &dst, 0.0, nullptr, static_cast<SDL_RendererFlip>(flip));
    // Colour and alpha modulation are stored on the texture, so they go back to neutral and don't
    // tint later uses of it.
    SDL_SetTextureColorMod(ti->tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(ti->tex, 255);
    return true;
  }

  SDL_Renderer* renderer_;
  Presentation* presentation_;
  std::string failure_;  // why there is no renderer, when there is none
  SDL_Texture* target_ = nullptr;
  std::unordered_map<int, TextureInfo> textures_;
  // Empty between draws; being a member lets it keep its memory from one draw to the next.
  std::vector<SDL_Vertex> geometry_;
  RecordedFrame frame_;
  // Indexed by BlendMode value, so a mode that gets a slot here must stay below 16.
  SDL_BlendMode custom_[16]{};
  bool custom_ok_ = false;
  bool smooth_ = true;  // of the step being drawn
  // With clip_, the clip last replayed, kept so DoPresent can restore it.
  bool clip_on_ = false;
  SDL_Rect clip_{};
  int next_id_ = 0;
  int max_texture_ = 16384;
  std::string name_;
};

}  // namespace

// Returns a backend even when the renderer is null, so the caller learns of the failure from
// Initialize and not from a null pointer.
std::unique_ptr<RenderBackend> MakeSdlGpuBackend(SDL_Renderer* renderer, Presentation* presentation,
                                                 const std::string& failure) {
  return std::make_unique<SdlGpuBackend>(renderer, presentation, failure);
}
