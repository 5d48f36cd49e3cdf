/*
 * Implements artwork loading on top of the renderer: LoadSprite returns a finished sprite, while
 * StartLoad wraps a background texture request that the caller polls through IsDone and Asset.
 * ReleaseSprite frees the texture, though other holders of the sprite keep their pointer.
 */
#include "game/content/art/RenderArtworkLoader.h"

#include "engine/core/Log.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

namespace {
class TextureArtworkRequest : public ArtworkLoader::Request {
public:
    explicit TextureArtworkRequest(std::shared_ptr<eng::TextureRequest> r) : request_(std::move(r)) {}
    bool IsDone() override { return request_->IsDone(); }
    UnitSprite Asset() override { return request_->IsDone() ? request_->GetSprite() : nullptr; }
    void Abandon() override {
        // Whatever lands for nobody is freed straight away.
        request_->OnDone([](eng::TextureRequest& done) {
            // A finished request may have no texture to release.
            if (auto texture = done.GetTexture()) texture->Release();
        });
    }

private:
    std::shared_ptr<eng::TextureRequest> request_;
};
}  // namespace

// A failed load is logged and becomes null, which callers must expect.
UnitSprite RenderArtworkLoader::LoadSprite(const std::string& path) {
    auto sprite = eng::LoadSprite(path);
    if (!sprite) {
        eng::Log::Error("RES: {}", sprite.ErrorMessage());
        return nullptr;
    }
    return sprite.Value();
}

void RenderArtworkLoader::ReleaseSprite(const UnitSprite& sprite) {
    if (sprite && sprite->GetTexture()) sprite->GetTexture()->Release();
}

std::shared_ptr<ArtworkLoader::Request> RenderArtworkLoader::StartLoad(const std::string& path) {
    return std::make_shared<TextureArtworkRequest>(eng::LoadTextureAsync(path));
}
