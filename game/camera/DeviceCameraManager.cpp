/*
 * Shows the device's back camera as a picture in the scene. A request passes through permission,
 * the choice of a camera and a warm-up wait, and the image appears and the switch is signalled
 * only once frames are large enough. Meanwhile Update polls the capture, and Upload turns new
 * pictures into sprites held in a small ring of textures, so that one a pending frame may still
 * read is left alone. A failed request sets a shared flag; Stop ends routines, capture and
 * textures together.
 */
#include "game/camera/DeviceCameraManager.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "game/camera/AspectRatioFitter.h"

DeviceCameraManager* DeviceCameraManager::Instance() {
    static eng::InstanceLookup<DeviceCameraManager> lookup;
    return lookup.Get();
}

// Unscaled time, shared by the permission calls, the start timeout and the polling, so their times
// can be compared. Without an engine it stays at 0.
double DeviceCameraManager::Now() const {
    eng::Engine* e = eng::Engine::Current();
    return e ? e->GetClock().UnscaledTimeExact() : 0.0;
}

void DeviceCameraManager::SetIsPlaying(bool playing) {
    m_isPlaying = playing;
    OnCameraSwitch.Emit(playing);
}

bool DeviceCameraManager::ImageShown() const {
    eng::SpriteRenderer* image = rawImage.Get();
    return image && image->Enabled() && image->GetSprite();
}

void DeviceCameraManager::SwitchBySettings() {
    switchRequestFailed_ = false;
    if (camTex_ && camTex_->IsPlaying()) {
        Stop();
        return;
    }
    // Ends a wait left by an earlier request, so that two routines do not answer for the same
    // permission or open the camera twice.
    StopAllRoutines();
    permissionRequestPending_ = false;
    AskPermission();
}

void DeviceCameraManager::Play() {
    switchRequestFailed_ = false;
    StopAllRoutines();
    permissionRequestPending_ = false;
    AskPermission();
}

void DeviceCameraManager::AskPermission() {
    if (!provider) {
        eng::Log::Error("CAMERA: no cameras detected.");
        switchRequestFailed_ = true;
        return;
    }
    if (provider->HasPermission(Now())) {
        Capture();
        return;
    }
    provider->RequestPermission(Now());
    permissionRequestPending_ = true;
    StartRoutine(WaitForPermissionAnswer());
}

eng::Routine DeviceCameraManager::WaitForPermissionAnswer() {
    // The answer comes when the player gives it, however long that takes.
    std::function<bool()> answered = [this] {
        return provider && provider->PermissionAnswer(Now()).has_value();
    };
    eng::WaitResult r = co_await eng::WaitUntil(answered);
    if (r == eng::WaitResult::Cancelled) co_return;
    // Read one frame later, as a phone hands it over once the game has its focus back.
    r = co_await eng::WaitFrame();
    if (r == eng::WaitResult::Cancelled) co_return;
    // A stop during the wait clears the flag, and the late answer must then not start the camera.
    if (!permissionRequestPending_) co_return;
    permissionRequestPending_ = false;
    if (provider && provider->HasPermission(Now()))
        Capture();
    else
        switchRequestFailed_ = true;
}

void DeviceCameraManager::Capture() {
    ShowImage(false);
    std::vector<eng::CameraDevice> devices =
        provider ? provider->Devices() : std::vector<eng::CameraDevice>{};
    if (devices.empty()) {
        eng::Log::Error("CAMERA: no cameras detected.");
        switchRequestFailed_ = true;
        return;
    }
    auto back = std::find_if(devices.begin(), devices.end(),
                             [](const eng::CameraDevice& d) { return !d.isFrontFacing; });
    if (back == devices.end()) {
        eng::Log::Error("CAMERA: no back cameras detected.");
        switchRequestFailed_ = true;
        return;
    }
    // The name goes in by value: the routine lives on across frames, while the device list ends
    // with this call.
    StartRoutine(StartCamera(back->name));
}

eng::Routine DeviceCameraManager::StartCamera(std::string name) {
    if (camTex_) camTex_->Stop();
    camTex_ = provider ? provider->Open(name) : nullptr;
    if (!camTex_) {
        eng::Log::Error("CAMERA: the camera \"{}\" could not be opened.", name);
        switchRequestFailed_ = true;
        co_return;
    }
    camTex_->Stop();
    camTex_->Play();
    const double deadline = Now() + START_TIMEOUT_SECONDS;
    // A camera warming up delivers tiny pictures (or none) first.
    while (camTex_ && (camTex_->Width() < MIN_FRAME_SIZE || camTex_->Height() < MIN_FRAME_SIZE)) {
        if (Now() >= deadline) {
            eng::Log::Error("CAMERA: \"{}\" gave no usable picture in {} seconds; it is stopped.", name,
                            START_TIMEOUT_SECONDS);
            // Stopped from inside this routine: the others are done already.
            StopCapture();
            switchRequestFailed_ = true;
            co_return;
        }
        eng::WaitResult r = co_await eng::WaitFrame();
        if (r == eng::WaitResult::Cancelled) co_return;
    }
    if (!camTex_) co_return;
    int w = camTex_->Width(), h = camTex_->Height();
    if (AspectRatioFitter* fitter = aspectRatioFilter.Get()) fitter->SetAspectRatio(float(w) / float(h));
    const bool mirrored = camTex_->VideoVerticallyMirrored();
    // A mirrored picture is flipped in x and turned by a further half circle: a reported rotation
    // of 90 gives 180 - 90 = 90 when mirrored and -90 when not.
    imageAngle_ = 180.0f * (mirrored ? 1.0f : 0.0f) - float(camTex_->VideoRotationAngle());
    imageMirrored_ = mirrored;
    if (eng::SpriteRenderer* image = rawImage.Get()) {
        image->node().SetLocalRotation(imageAngle_);
        image->SetFlipX(mirrored);
    }
    // Fit reads its node's rotation and the aspect ratio, so it comes after both are set and
    // before the image is shown.
    if (AspectRatioFitter* fitter = aspectRatioFilter.Get()) fitter->Fit();
    ShowImage(true);
    SetIsPlaying(true);
}

void DeviceCameraManager::Stop() {
    StopAllRoutines();
    StopCapture();
}

// The part of stopping that a running routine may call on itself, as it cancels no routines. The
// sprite leaves the image before its texture is released, and listeners are told false even if the
// camera was not playing yet.
void DeviceCameraManager::StopCapture() {
    permissionRequestPending_ = false;
    if (camTex_) camTex_->Stop();
    camTex_.reset();
    ShowImage(false);
    if (eng::SpriteRenderer* image = rawImage.Get()) image->SetSprite(nullptr);
    ReleaseTextures();
    SetIsPlaying(false);
}

void DeviceCameraManager::OnDisable() {
    Stop();
}

// Frees the capture and the textures only; unlike Stop it neither touches the image nor signals
// listeners.
void DeviceCameraManager::OnDestroy() {
    if (camTex_) camTex_->Stop();
    camTex_.reset();
    ReleaseTextures();
}

void DeviceCameraManager::ShowImage(bool shown) {
    if (eng::SpriteRenderer* image = rawImage.Get()) image->SetEnabled(shown);
}

void DeviceCameraManager::ReleaseTextures() {
    for (Slot& s : ring_)
        if (s.texture) s.texture->Release();
    ring_.clear();
    shownSlot_ = -1;
}

void DeviceCameraManager::Update() {
    if (!camTex_) return;
    // Also runs during warm-up, so the image can already hold a sprite when StartCamera enables
    // it.
    if (camTex_->Poll(Now(), picture_)) Upload();
    if (m_isPlaying && camTex_->Width() >= MIN_FRAME_SIZE && camTex_->Height() >= MIN_FRAME_SIZE)
        if (AspectRatioFitter* fitter = aspectRatioFilter.Get())
            fitter->SetAspectRatio(float(camTex_->Width()) / float(camTex_->Height()));
}

void DeviceCameraManager::Upload() {
    const int w = picture_.width, h = picture_.height;
    // Four bytes per pixel: a 640 x 480 picture needs 1,228,800 bytes, and a shorter buffer would
    // be read past its end.
    if (w < 1 || h < 1 || picture_.rgba.size() < size_t(w) * size_t(h) * 4) return;
    eng::Renderer* renderer = eng::Renderer::Current();
    eng::GfxDevice* device = renderer ? renderer->Device().get() : nullptr;
    const uint64_t current = device ? device->CurrentFrame() : 0;
    const uint64_t finished = device ? device->FinishedFrame() : 0;
    // A picture of another size starts a new ring.
    if (!ring_.empty() && (ring_.front().texture->Width() != w || ring_.front().texture->Height() != h))
        ReleaseTextures();
    // With no slot shown, the search below takes slot 0 first, which is why the size check above
    // can rely on the front slot's texture.
    if (ring_.empty()) ring_.resize(TEXTURE_RING_SIZE);
    // The shown texture is read by the frame drawn next; the others only by frames already closed.
    int slot = -1;
    // A slot is free when it has no texture yet or when the last frame that read it is finished.
    // If none is free, this picture is dropped and counted, and the previous one stays on screen.
    for (int i = 0; i < int(ring_.size()); ++i) {
        if (i == shownSlot_) continue;
        if (!ring_[size_t(i)].texture || ring_[size_t(i)].lastReadFrame <= finished) {
            slot = i;
            break;
        }
    }
    if (slot < 0) {
        ++skipped_;
        return;
    }
    Slot& s = ring_[size_t(slot)];
    // Fresh storage for every picture: the software driver waits for its queued work before it
    // lets a texture that recent frames drew with be written, even once those frames are done.
    if (s.texture) s.texture->Release();
    s.texture = eng::Texture::Create(w, h, eng::TextureFormat::RGBA8, picture_.rgba.data(), "Camera Picture");
    // One unit high: the fitter scales it to cover the view.
    s.sprite = eng::Sprite::Create(s.texture, {0, 0, float(w), float(h)}, {0.5f, 0.5f}, float(h), {},
                                   "Camera Picture");
    ++uploads_;
    // The outgoing slot may still be read by the current frame: replaced in frame 12, it becomes
    // free once the finished frame reaches 12. Without a device both counters are 0, so it is free
    // at once.
    if (shownSlot_ >= 0) ring_[size_t(shownSlot_)].lastReadFrame = current;
    shownSlot_ = slot;
    s.lastReadFrame = UINT64_MAX;  // shown from now on
    if (eng::SpriteRenderer* image = rawImage.Get()) image->SetSprite(s.sprite);
}
