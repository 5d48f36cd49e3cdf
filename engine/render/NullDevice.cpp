/*
 * A device that draws nothing and keeps what it was asked to do in memory. Resources are just
 * rising handle numbers, with buffer contents stored so that draws can copy them. Passes and draws
 * pile up from one BeginFrame to the next, while a pretend GPU lag decides which earlier frames
 * count as finished.
 */
#include <algorithm>

#include "engine/render/Device.h"

namespace eng {

// Finds nothing when geometry recording was off, since Draw then leaves the uniforms out.
const UniformValue* RecordedDraw::Uniform(std::string_view name) const {
    for (auto& u : uniforms)
        if (PropertyName(u.id) == name) return &u;
    return nullptr;
}

DeviceHandle NullDevice::CreateTexture(int, int, TextureFormat, const void*, FilterMode, WrapMode) {
    ++liveTextures_;
    return next_++;
}

void NullDevice::UpdateTexture(DeviceHandle texture, int, int, int, int, TextureFormat, const void*) {
    ++textureUpdates_;
    auto it = lastRead_.find(texture);
    // The texture was drawn in a frame the pretend GPU has not finished, so this write would touch
    // a picture still being read.
    if (it != lastRead_.end() && it->second > FinishedFrame()) ++updatesInFlight_;
}

void NullDevice::DestroyTexture(DeviceHandle texture) {
    if (texture && liveTextures_ > 0) --liveTextures_;
    lastRead_.erase(texture);
}

// Takes the later of what the lag allows and what was waited for, but never the open frame. With
// frame 5 open and a lag of 2, frames up to 4 are closed and 2 is finished; after waiting for 3,
// the answer is 3. The comparison before subtracting keeps the unsigned value from wrapping in the
// first frames.
uint64_t NullDevice::FinishedFrame() {
    uint64_t closed = open_ ? frame_ - 1 : frame_;
    uint64_t byLag = closed > uint64_t(gpuLag_) ? closed - uint64_t(gpuLag_) : 0;
    return std::min(closed, std::max(byLag, waitedFor_));
}

void NullDevice::WaitForFrame(uint64_t frame) {
    waitedFor_ = std::max(waitedFor_, frame);
}

DeviceHandle NullDevice::CreateRenderTarget(DeviceHandle, int, int) {
    return next_++;
}
void NullDevice::DestroyRenderTarget(DeviceHandle) {}

DeviceHandle NullDevice::CreateProgram(const std::string& vs, const std::string& fs, std::string& error) {
    // A program the GL device would refuse should fail here too, so tests see the same outcome.
    if (vs.find("void main") == std::string::npos || fs.find("void main") == std::string::npos) {
        error = "no main function";
        return 0;
    }
    return next_++;
}

DeviceHandle NullDevice::CreateBuffer() {
    DeviceHandle h = next_++;
    // Makes the empty entry that the update calls look for; they ignore the data for a handle
    // without one.
    buffers_[h];
    return h;
}

void NullDevice::UpdateVertexBuffer(DeviceHandle buffer, const Vertex* vertices, uint32_t count) {
    // Only vertex uploads are counted, so one mesh upload, vertices plus indices, adds 1.
    ++bufferUploads_;
    auto it = buffers_.find(buffer);
    if (it != buffers_.end()) it->second.vertices.assign(vertices, vertices + count);
}

void NullDevice::UpdateIndexBuffer(DeviceHandle buffer, const uint32_t* indices, uint32_t count) {
    auto it = buffers_.find(buffer);
    if (it != buffers_.end()) it->second.indices.assign(indices, indices + count);
}

void NullDevice::DestroyBuffer(DeviceHandle buffer) {
    buffers_.erase(buffer);
}

void NullDevice::BeginFrame(int, int) {
    ++frame_;
    open_ = true;
    // Ends the life of pointers handed out by DrawsMatching and Uniform.
    draws_.clear();
    passes_.clear();
    currentTarget_ = 0;
}

void NullDevice::BeginPass(const PassDesc& pass) {
    passes_.push_back(pass);
    currentTarget_ = pass.target;
}

void NullDevice::Draw(const DrawCall& call) {
    RecordedDraw& d = draws_.emplace_back();
    if (call.shaderName) d.shader = *call.shaderName;
    if (call.materialName) d.material = *call.materialName;
    if (call.keywords) d.keywords = *call.keywords;
    if (call.label) d.label = call.label;
    d.textures.assign(call.textures.begin(), call.textures.end());
    // Noted before the geometry check below, so in-flight updates are detected with recording off
    // as well.
    for (auto& t : call.textures) lastRead_[t.texture] = frame_;
    d.target = currentTarget_;
    // Index into passes_, or -1 for a draw made before any pass.
    d.pass = int(passes_.size()) - 1;
    d.blend = call.blend;
    d.stencil = call.stencil;
    d.colorWrite = call.colorWrite;
    d.clip = call.clip;
    if (!recordGeometry_) return;
    d.uniforms.assign(call.uniforms.begin(), call.uniforms.end());
    if (call.vertexBuffer) {
        auto it = buffers_.find(call.vertexBuffer);
        // Copied now, because the buffer may be refilled or destroyed before the record is read.
        if (it != buffers_.end()) d.vertices = it->second.vertices;
        auto jt = buffers_.find(call.indexBuffer);
        if (jt != buffers_.end()) d.indices = jt->second.indices;
    } else {
        d.vertices.assign(call.vertices, call.vertices + call.vertexCount);
        d.indices.assign(call.indices, call.indices + call.indexCount);
    }
}

std::vector<const RecordedDraw*> NullDevice::DrawsMatching(std::string_view text) const {
    std::vector<const RecordedDraw*> out;
    for (auto& d : draws_)
        if (d.shader.find(text) != std::string::npos || d.material.find(text) != std::string::npos ||
            d.label.find(text) != std::string::npos)
            out.push_back(&d);
    return out;
}

}  // namespace eng
