#include "engine/renderer.h"

#include <SDL_image.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <cmath>
#include <tuple>

#include "engine/app_time.h"
#include "engine/canvas.h"
#include "engine/log.h"
#include "engine/rect_mask.h"
#include "engine/scene.h"
#include "engine/screen.h"

namespace engine {

void Renderer::Begin() {
    items_.clear();
    batches_.clear();
    clips_.clear();
    ranks_.clear();
    subtree_.clear();
    seq_ = 0;
    collectedFrame_ = app_time::FrameCount();
}

void Renderer::Collect(SceneManager& scenes) {
    Begin();
    scenes.ForEachScene([this](Scene& scene) {
        for (const auto& root : scene.Roots()) VisitRoot(root.get());
    });
    Finish();
}

void Renderer::Collect(std::span<Scene* const> scenes) {
    Begin();
    for (Scene* scene : scenes)
        if (scene)
            for (const auto& root : scene->Roots()) VisitRoot(root.get());
    Finish();
}

void Renderer::VisitRoot(Node* root) { Visit(root, -1, 0, 0, 0, -1); }

// The window rectangle a mask's node shows, within the clip of the masks above it.
int32_t Renderer::PushClip(const Node* node, int32_t batch, int32_t outer) {
    const Node::Affine m = Compose(batches_[size_t(batch)].root->CanvasToWindow(), node->WorldMatrix());
    const Rect r = node->LocalRect();
    const Vec2 corners[4] = {Apply(m, {r.x, r.y}), Apply(m, {r.x + r.w, r.y}), Apply(m, {r.x, r.y + r.h}),
                             Apply(m, {r.x + r.w, r.y + r.h})};
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const Vec2& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    SDL_Rect clip{int(std::floor(x0)), int(std::floor(y0)), 0, 0};
    clip.w = std::max(0, int(std::ceil(x1)) - clip.x);
    clip.h = std::max(0, int(std::ceil(y1)) - clip.y);
    if (outer >= 0) {
        SDL_Rect both{};
        if (!SDL_IntersectRect(&clip, &clips_[size_t(outer)], &both)) both = SDL_Rect{clip.x, clip.y, 0, 0};
        clip = both;
    }
    clips_.push_back(clip);
    return int32_t(clips_.size() - 1);
}

void Renderer::Visit(const Node* node, int32_t batch, int batchLayer, int batchOrder, uint32_t batchSeq,
                     int32_t clip) {
    if (!node->ActiveSelf() || node->IsDestroyed()) return;
    // A canvas here starts a batch when it is a root canvas or overrides sorting.
    for (const auto& c : node->Components()) {
        const auto* canvas = dynamic_cast<const Canvas*>(c.get());
        if (!canvas || !canvas->IsEnabled()) continue;
        if (batch < 0 || canvas->overrideSorting) {
            Batch b;
            b.root = batch < 0 ? canvas : batches_[size_t(batch)].root;
            batches_.push_back(b);
            batch = int32_t(batches_.size() - 1);
            batchLayer = canvas->SortingLayer();
            batchOrder = canvas->SortingOrder();
            batchSeq = seq_++;
        }
        break;
    }
    if (batch >= 0)
        if (const auto* mask = node->GetComponent<RectMask>(); mask && mask->IsEnabled()) clip = PushClip(node, batch, clip);
    if (batch >= 0) {
        // The node's own place in its batch, so that UI touch areas without a picture still
        // rank by tree order.
        Item it;
        it.node = node;
        it.seq = seq_++;
        it.layer = batchLayer;
        it.order = batchOrder;
        it.batchSeq = batchSeq;
        it.batch = batch;
        it.clip = clip;
        items_.push_back(it);
    }
    for (const auto& c : node->Components()) {
        if (!c->IsEnabled()) continue;
        const auto* d = dynamic_cast<const Drawable*>(c.get());
        if (!d) continue;
        Item it;
        it.drawable = d;
        it.node = node;
        it.seq = seq_++;
        if (batch >= 0) {
            it.layer = batchLayer;
            it.order = batchOrder;
            it.batchSeq = batchSeq;
            it.batch = batch;
            it.clip = clip;
        } else {
            it.layer = d->SortingLayer();
            it.order = d->SortingOrder();
            it.z = node->WorldPosition().z;
            it.batchSeq = it.seq;
        }
        items_.push_back(it);
    }
    for (const auto& child : node->Children()) Visit(child.get(), batch, batchLayer, batchOrder, batchSeq, clip);
}

void Renderer::Finish() {
    // Every key ends in the unique tree sequence, so an unstable sort gives a stable result
    // without the temporary buffer std::stable_sort would allocate.
    std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        if (a.z != b.z) return a.z > b.z;
        if (a.batchSeq != b.batchSeq) return a.batchSeq < b.batchSeq;
        return a.seq < b.seq;
    });
    for (size_t i = 0; i < items_.size(); ++i) {
        const Item& it = items_[i];
        ranks_.emplace_back(it.node, int(i));
        if (it.batch < 0)
            for (const Node* n = it.node; n; n = n->Parent()) subtree_.emplace_back(n, int(i));
    }
    std::sort(ranks_.begin(), ranks_.end());
    std::sort(subtree_.begin(), subtree_.end());
}

namespace {
// The highest rank recorded for a node in a list sorted by (node, rank).
int MaxRank(const std::vector<std::pair<const Node*, int>>& list, const Node* node) {
    auto it = std::upper_bound(list.begin(), list.end(), std::make_pair(node, INT32_MAX));
    if (it == list.begin()) return -1;
    --it;
    return it->first == node ? it->second : -1;
}
}  // namespace

int Renderer::SubtreeRank(const Node* node) const { return MaxRank(subtree_, node); }

void Renderer::PickRank(const Node& node, int64_t& rankHigh, int64_t& rankLow) {
    if (scenes_ && collectedFrame_ != app_time::FrameCount()) Collect(*scenes_);
    if (Canvas::RootOf(&node)) {
        rankHigh = 1;
        rankLow = DrawRank(&node);
        return;
    }
    // World: nearer (smaller z) first, in steps of 1/1000 unit; then what draws on top.
    rankHigh = 0;
    const double z = node.WorldPosition().z;
    const int64_t nearness = int64_t(std::llround(-z * 1000.0));
    rankLow = nearness * (int64_t(1) << 24) + int64_t(SubtreeRank(&node) + 1);
}

bool Renderer::ScreenToSpace(const Node& node, Vec2 screenRef, Vec2& spacePoint) {
    const Vec2 window = ReferenceToWindow(screenRef);
    if (const Canvas* root = Canvas::RootOf(&node)) {
        spacePoint = Apply(Invert(root->CanvasToWindow()), window);
        return true;
    }
    CameraView view;
    view.screenPx = screen::Size();
    if (const Camera* cam = Camera::Main()) view = cam->View();
    spacePoint = view.ScreenToWorld(window);
    return true;
}

bool Renderer::NodeToReference(const Node& node, Vec2& screenRef) {
    const Vec2 centre = node.LocalRect().Center();
    Vec2 window;
    if (const Canvas* root = Canvas::RootOf(&node)) {
        window = Apply(Compose(root->CanvasToWindow(), node.WorldMatrix()), centre);
    } else {
        CameraView view;
        view.screenPx = screen::Size();
        if (const Camera* cam = Camera::Main()) view = cam->View();
        window = view.WorldToScreen(node.LocalToWorld(centre));
    }
    screenRef = WindowToReference(window);
    return true;
}

int Renderer::DrawRank(const Node* node) const { return MaxRank(ranks_, node); }

void Renderer::DrawCollected() {
    if (!target_) return;
    const Camera* cam = Camera::Main();
    CameraView view;
    view.screenPx = screen::Size();
    Color bg = Color::Black();
    if (cam) {
        view = cam->View();
        bg = cam->background;
    }
    const SDL_Color clear = ToSdlColor(bg);
    SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(target_, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderClear(target_);

    const Node::Affine worldToScreen = view.WorldToScreenMatrix();
    DrawContext ctx;
    ctx.sdl = target_;
    ctx.vertices = &vertices_;
    ctx.indices = &indices_;
    SDL_RendererInfo info{};
    ctx.software = SDL_GetRendererInfo(target_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    int32_t lastBatch = -2;
    int32_t lastClip = -1;
    SDL_RenderSetClipRect(target_, nullptr);
    Node::Affine canvasToWindow;
    for (const Item& it : items_) {
        if (!it.drawable) continue;
        if (it.clip != lastClip) {
            SDL_RenderSetClipRect(target_, it.clip >= 0 ? &clips_[size_t(it.clip)] : nullptr);
            lastClip = it.clip;
        }
        if (it.clip >= 0 && (clips_[size_t(it.clip)].w <= 0 || clips_[size_t(it.clip)].h <= 0)) continue;
        if (it.batch >= 0) {
            if (it.batch != lastBatch) {
                canvasToWindow = batches_[size_t(it.batch)].root->CanvasToWindow();
                lastBatch = it.batch;
            }
            ctx.toScreen = Compose(canvasToWindow, it.node->WorldMatrix());
        } else {
            ctx.toScreen = Compose(worldToScreen, it.node->WorldMatrix());
        }
        ctx.pixelsPerUnit = std::sqrt(std::fabs(ctx.toScreen.a * ctx.toScreen.d - ctx.toScreen.b * ctx.toScreen.c));
        it.drawable->Draw(ctx);
    }
    if (lastClip >= 0) SDL_RenderSetClipRect(target_, nullptr);
}

uint64_t Renderer::LookSignature() const {
    LookHash hash;
    CameraView view;
    view.screenPx = screen::Size();
    const Camera* cam = Camera::Main();
    if (cam) {
        view = cam->View();
        hash.Add(cam->background);
    }
    hash.Add(view.screenPx);
    const Node::Affine worldToScreen = view.WorldToScreenMatrix();
    hash.Add(worldToScreen);
    int32_t lastBatch = -2;
    Node::Affine canvasToWindow;
    for (const Item& it : items_) {
        if (!it.drawable) continue;
        hash.Add(it.drawable);
        if (it.clip >= 0) hash.Add(clips_[size_t(it.clip)]);
        if (it.batch >= 0) {
            if (it.batch != lastBatch) {
                canvasToWindow = batches_[size_t(it.batch)].root->CanvasToWindow();
                lastBatch = it.batch;
            }
            hash.Add(Compose(canvasToWindow, it.node->WorldMatrix()));
        } else {
            hash.Add(Compose(worldToScreen, it.node->WorldMatrix()));
        }
        it.drawable->AddLook(hash);
    }
    return hash.Value();
}

void Renderer::Draw(SceneManager& scenes) {
    Collect(scenes);
    DrawCollected();
}

namespace {

// An SDL stream that appends to a byte string, so the PNG is made in memory and written to the
// disk by code that checks every write.
SDL_RWops* OpenAppendStream(std::string& bytes) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &bytes;
    rw->size = [](SDL_RWops* c) -> Sint64 { return Sint64(static_cast<std::string*>(c->hidden.unknown.data1)->size()); };
    rw->seek = [](SDL_RWops* c, Sint64, int whence) -> Sint64 {
        // libpng only ever asks where the end is.
        if (whence != RW_SEEK_END && whence != RW_SEEK_CUR) return SDL_SetError("seek in a PNG being written");
        return Sint64(static_cast<std::string*>(c->hidden.unknown.data1)->size());
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* c, const void* p, size_t size, size_t n) -> size_t {
        static_cast<std::string*>(c->hidden.unknown.data1)->append(static_cast<const char*>(p), size * n);
        return n;
    };
    rw->close = [](SDL_RWops* c) -> int {
        SDL_FreeRW(c);
        return 0;
    };
    return rw;
}

// Writes bytes to path through a temporary file in the same folder that is synced and renamed
// over it, so a full disk or a cut leaves the old file or none, never a truncated picture.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        error = "it is not a regular file";
        return false;
    }
    std::string tmp = path + ".tmp-XXXXXX";
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) {
        error = std::string("cannot create a file next to it: ") + std::strerror(errno);
        return false;
    }
    auto failWith = [&](const char* what) {
        error = std::string(what) + std::strerror(errno);
        ::close(fd);
        ::unlink(tmp.c_str());
        return false;
    };
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return failWith("cannot write: ");
        done += size_t(n);
    }
    ::fchmod(fd, 0644);
    if (::fsync(fd) != 0) return failWith("cannot sync: ");
    if (::close(fd) != 0) {
        error = std::string("cannot close: ") + std::strerror(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        error = std::string("cannot rename into place: ") + std::strerror(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool Renderer::SavePng(const std::string& path, std::string* errorOut) const {
    std::string error;
    auto fail = [&](std::string why) {
        error = std::move(why);
        log::Err("Render", "cannot save '{}': {}", path, error);
        if (errorOut) *errorOut = error;
        return false;
    };
    if (!target_) return fail("nothing is drawn");
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(target_, &w, &h) != 0 || w <= 0 || h <= 0) return fail(SDL_GetError());
    // A frame drawn into memory is written as it is; a window's frame is read back first.
    const bool direct = frame_ && !SDL_GetRenderTarget(target_) && frame_->w == w && frame_->h == h &&
                        frame_->format->format == SDL_PIXELFORMAT_RGBA32 && SDL_RenderFlush(target_) == 0;
    SDL_Surface* s = direct ? frame_ : SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return fail(SDL_GetError());
    std::string png;
    bool ok = direct || SDL_RenderReadPixels(target_, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) == 0;
    if (ok) {
        SDL_RWops* rw = OpenAppendStream(png);
        ok = rw && IMG_SavePNG_RW(s, rw, /*freedst=*/1) == 0;
    }
    if (!direct) SDL_FreeSurface(s);
    if (!ok) return fail(SDL_GetError());
    if (!WriteFileAtomically(path, png, error)) return fail(error);
    return true;
}

SDL_Color Renderer::ReadPixel(int x, int y) const {
    SDL_Color c{0, 0, 0, 0};
    if (!target_) return c;
    Uint8 px[4] = {0, 0, 0, 0};
    SDL_Rect r{x, y, 1, 1};
    if (SDL_RenderReadPixels(target_, &r, SDL_PIXELFORMAT_RGBA32, px, 4) == 0) c = {px[0], px[1], px[2], px[3]};
    return c;
}

}  // namespace engine
