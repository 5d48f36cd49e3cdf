/*
 * Keeps mesh data on the CPU and copies it to device buffers on demand. Edits through the setters
 * raise a version, and Upload compares that version and the device with those of its last attempt,
 * then checks, interleaves and sends the arrays only if either differs.
 */
#include "engine/render/Mesh.h"

#include "engine/core/Log.h"
#include "engine/render/Device.h"

namespace eng {

Mesh::~Mesh() {
    Free();
}

void Mesh::Free() {
    // The device may be gone already; the handles are then only zeroed, as there is nothing left
    // to destroy them on.
    if (auto d = device_.lock()) {
        if (vbo_) d->DestroyBuffer(vbo_);
        if (ibo_) d->DestroyBuffer(ibo_);
    }
    vbo_ = ibo_ = 0;
}

void Mesh::SetPositions(std::vector<Vec3> p) {
    positions_ = std::move(p);
    MarkChanged();
}
void Mesh::SetUvs(std::vector<Vec2> uv) {
    uvs_ = std::move(uv);
    MarkChanged();
}
void Mesh::SetColors(std::vector<Color> c) {
    colors_ = std::move(c);
    MarkChanged();
}
void Mesh::SetIndices(std::vector<uint32_t> t) {
    indices_ = std::move(t);
    MarkChanged();
}

void Mesh::Clear() {
    positions_.clear();
    uvs_.clear();
    colors_.clear();
    indices_.clear();
    MarkChanged();
}

Rect Mesh::Bounds() const {
    if (positions_.empty()) return {};
    float x0 = positions_[0].x, x1 = x0, y0 = positions_[0].y, y1 = y0;
    for (auto& p : positions_) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool Mesh::Upload(const std::shared_ptr<GfxDevice>& device) {
    // A failed attempt is remembered too, so a broken mesh is logged once per change and not at
    // every draw.
    if (uploadedVersion_ == version_ && device_.lock() == device) return uploadedValid_;
    if (device_.lock() != device) {
        // Handles belong to the device that made them, so they are destroyed there before device_
        // is replaced.
        Free();
        device_ = device;
    }
    uploadedVersion_ = version_;
    uploadedValid_ = false;
    size_t n = positions_.size();
    if (n == 0 || indices_.size() < 3) return false;
    for (uint32_t i : indices_)
        if (i >= n) {
            Log::Error("RENDER: mesh index {} is past its {} vertices; not drawn", i, n);
            return false;
        }
    built_.resize(n);
    for (size_t i = 0; i < n; ++i) {
        built_[i].position = positions_[i];
        built_[i].uv = i < uvs_.size() ? uvs_[i] : Vec2{};
        built_[i].color = i < colors_.size() ? PackColor(colors_[i]) : 0xffffffffu;
    }
    if (!vbo_) vbo_ = device->CreateBuffer();
    if (!ibo_) ibo_ = device->CreateBuffer();
    // Drops a trailing partial triangle: 8 indices upload as 6.
    uint32_t ic = uint32_t(indices_.size() - indices_.size() % 3);
    device->UpdateVertexBuffer(vbo_, built_.data(), uint32_t(n));
    device->UpdateIndexBuffer(ibo_, indices_.data(), ic);
    uploadedIndices_ = ic;
    uploadedValid_ = true;
    return true;
}

}  // namespace eng
