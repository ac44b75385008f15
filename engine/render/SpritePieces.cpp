#include "engine/render/SpritePieces.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

void AddCut(std::vector<int>& cuts, int at, int from, int to) {
    if (at > from && at < to)
        cuts.push_back(at);
}

// Two pieces meeting along an edge: each one's ends along it become cuts of the other's edge.
void CutEachOther(std::vector<int>& aCuts, int aFrom, int aSize, std::vector<int>& bCuts, int bFrom,
                  int bSize) {
    AddCut(aCuts, bFrom, aFrom, aFrom + aSize);
    AddCut(aCuts, bFrom + bSize, aFrom, aFrom + aSize);
    AddCut(bCuts, aFrom, bFrom, bFrom + bSize);
    AddCut(bCuts, aFrom + aSize, bFrom, bFrom + bSize);
}

void Tidy(std::vector<int>& cuts) {
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
}

// An edge at `t` of the way along a span starting at `start`, on a device that truncates a quad's
// position and its size separately: the span's own ends where the whole quad's would fall, the points
// between rounded to the nearest pixel (all whole, so the device keeps them as they are).
float Snapped(float start, float size, float t) {
    const float first = std::trunc(start), last = first + std::trunc(size);
    if (t <= 0.0f)
        return first;
    if (t >= 1.0f)
        return last;
    return std::clamp(std::round(start + size * t), std::min(first, last), std::max(first, last));
}

class Mapper {
public:
    Mapper(const Sprite& sprite, const Texture& texture, const RenderDevice& device, const PieceFrame& frame)
        : _f(frame), _flip(sprite.flipX) {
        _across = frame.topRight - frame.topLeft;
        _down = frame.bottomLeft - frame.topLeft;
        const RenderDevice& backing = device.Backing();
        constexpr float kUpright = 1e-3f;
        _snap = !backing.CutsAnywhereExactly() && std::abs(_across.y) <= kUpright &&
                std::abs(_down.x) <= kUpright;
        _tw = static_cast<float>(std::max(1, texture.Width()));
        _th = static_cast<float>(std::max(1, texture.Height()));
        _storedW = static_cast<double>(texture.StoredWidth());
        _storedH = static_cast<double>(texture.StoredHeight());
        if (_flip)
            _shift = device.MirrorShiftFor(texture);
    }

    bool Snaps() const { return _snap; }

    // The device point of region texel corner (x, y).
    Vec2 At(float x, float y) const {
        const float fx = _flip ? (_f.x1 - x) / (_f.x1 - _f.x0) : (x - _f.x0) / (_f.x1 - _f.x0);
        const float fy = (y - _f.y0) / (_f.y1 - _f.y0);
        if (_snap)
            return {Snapped(_f.topLeft.x, _across.x, fx), Snapped(_f.topLeft.y, _down.y, fy)};
        return _f.topLeft + _across * fx + _down * fy;
    }

    // The uv of region texel corner (x, y) of piece p.
    Vec2 Uv(const SpritePiece& p, float x, float y) const {
        const float tx = static_cast<float>(p.pageX) + (x - static_cast<float>(p.part.x)) + _shift;
        const float ty = static_cast<float>(p.pageY) + (y - static_cast<float>(p.part.y));
        return {Edge(tx, _tw, _storedW), Edge(ty, _th, _storedH)};
    }

private:
    // A device that takes a quad's texels from uv by truncation must find the very texel: the uv lies at
    // or just past the exact value.
    float Edge(float texel, float size, double stored) const {
        float u = texel / size;
        const double want = static_cast<double>(texel) * stored / static_cast<double>(size);
        while (_snap && static_cast<double>(u) * stored < want)
            u = std::nextafter(u, std::numeric_limits<float>::max());
        return std::clamp(u, 0.0f, 1.0f);
    }

    const PieceFrame& _f;
    bool _flip;
    bool _snap = false;
    Vec2 _across, _down;
    float _tw = 1, _th = 1;
    double _storedW = 1, _storedH = 1;
    float _shift = 0;
};

}  // namespace

bool LinkPieces(std::vector<SpritePiece>& pieces, int width, int height, std::string* error) {
    for (SpritePiece& p : pieces) {
        const RectI& r = p.part;
        if (r.w <= 0 || r.h <= 0 || r.x < 0 || r.y < 0 || r.x > width - r.w || r.y > height - r.h) {
            *error = "a piece lies outside the sprite's size";
            return false;
        }
        p.topCuts.clear();
        p.bottomCuts.clear();
        p.leftCuts.clear();
        p.rightCuts.clear();
    }
    for (size_t i = 0; i < pieces.size(); ++i) {
        SpritePiece& p = pieces[i];
        const RectI& a = p.part;
        for (size_t j = i + 1; j < pieces.size(); ++j) {
            SpritePiece& q = pieces[j];
            const RectI& b = q.part;
            if (RectI::Intersect(a, b).w > 0 && RectI::Intersect(a, b).h > 0) {
                *error = "pieces overlap";
                return false;
            }
            const bool acrossMeet = a.x < b.x + b.w && b.x < a.x + a.w;
            const bool downMeet = a.y < b.y + b.h && b.y < a.y + a.h;
            if (acrossMeet && (a.y + a.h == b.y || b.y + b.h == a.y)) {
                const bool above = b.y + b.h == a.y;  // q above p
                CutEachOther(above ? p.topCuts : p.bottomCuts, a.x, a.w, above ? q.bottomCuts : q.topCuts,
                             b.x, b.w);
            }
            if (downMeet && (a.x + a.w == b.x || b.x + b.w == a.x)) {
                const bool left = b.x + b.w == a.x;  // q left of p
                CutEachOther(left ? p.leftCuts : p.rightCuts, a.y, a.h, left ? q.rightCuts : q.leftCuts, b.y,
                             b.h);
            }
        }
    }
    for (SpritePiece& p : pieces) {
        Tidy(p.topCuts);
        Tidy(p.bottomCuts);
        Tidy(p.leftCuts);
        Tidy(p.rightCuts);
    }
    return true;
}

void AppendPieces(const Sprite& sprite, const Texture& texture, const RenderDevice& device,
                  const PieceFrame& frame, const Color& color, std::vector<Vertex>& vertices,
                  std::vector<int>& indices) {
    if (frame.x1 <= frame.x0 || frame.y1 <= frame.y0)
        return;
    const Mapper map(sprite, texture, device, frame);
    for (const SpritePiece& p : sprite.pieces) {
        const float cx0 = std::max(frame.x0, static_cast<float>(p.part.x));
        const float cx1 = std::min(frame.x1, static_cast<float>(p.part.x + p.part.w));
        const float cy0 = std::max(frame.y0, static_cast<float>(p.part.y));
        const float cy1 = std::min(frame.y1, static_cast<float>(p.part.y + p.part.h));
        if (cx1 <= cx0 || cy1 <= cy0)
            continue;
        const int base = static_cast<int>(vertices.size());
        auto add = [&](float x, float y) {
            vertices.push_back(Vertex{map.At(x, y), color, map.Uv(p, x, y)});
        };
        const bool cut =
            !p.topCuts.empty() || !p.bottomCuts.empty() || !p.leftCuts.empty() || !p.rightCuts.empty();
        if (map.Snaps() || !cut) {
            // The picture's bottom-left, bottom-right, top-right, top-left: a quad as the whole part's.
            const float left = sprite.flipX ? cx1 : cx0, right = sprite.flipX ? cx0 : cx1;
            add(left, cy1);
            add(right, cy1);
            add(right, cy0);
            add(left, cy0);
            // The second triangle holds the top-left and bottom-right corners: the software renderer then
            // sees the pair as the rectangle it is and copies it texel for pixel, as it would the whole.
            for (int k : {3, 2, 1, 3, 1, 0})
                indices.push_back(base + k);
            continue;
        }
        // A fan round the centre through the corners and every cut, clockwise in the region.
        add((cx0 + cx1) * 0.5f, (cy0 + cy1) * 0.5f);
        auto inside = [](int v, float lo, float hi) {
            return static_cast<float>(v) > lo && static_cast<float>(v) < hi;
        };
        add(cx0, cy0);
        for (int x : p.topCuts)
            if (inside(x, cx0, cx1))
                add(static_cast<float>(x), cy0);
        add(cx1, cy0);
        for (int y : p.rightCuts)
            if (inside(y, cy0, cy1))
                add(cx1, static_cast<float>(y));
        add(cx1, cy1);
        for (auto it = p.bottomCuts.rbegin(); it != p.bottomCuts.rend(); ++it)
            if (inside(*it, cx0, cx1))
                add(static_cast<float>(*it), cy1);
        add(cx0, cy1);
        for (auto it = p.leftCuts.rbegin(); it != p.leftCuts.rend(); ++it)
            if (inside(*it, cy0, cy1))
                add(cx0, static_cast<float>(*it));
        const int ring = static_cast<int>(vertices.size()) - base - 1;
        for (int k = 0; k < ring; ++k) {
            indices.push_back(base);
            indices.push_back(base + 1 + k);
            indices.push_back(base + 1 + (k + 1) % ring);
        }
    }
}

}  // namespace engine
