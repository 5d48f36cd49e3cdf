/*
 * Breaks a node into textured physics fragments. Explode hands the target to CutOne, which gathers
 * outline, picture and body values through Describe, has slice::Cut divide the outline, and builds
 * a node with mesh, body and collider for each piece. Fragments can go through the same path again
 * until the requested depth, taking their picture from their own mesh instead of a sprite. Each
 * successful cut adds one record to a shared list, and SpriteFragment later removes pieces that
 * fall too low.
 */
#include "engine/slicer/SpriteSlicer.h"

#include <algorithm>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/slicer/SliceGeometry.h"

namespace eng {

namespace {

// What a cut needs to know about the object: its outline, its picture and its body.
struct Source {
    // In the target's local space with collider offsets already added, so pieces cut from it can
    // serve directly as mesh and collider points.
    slice::Polygon outline;
    std::shared_ptr<Texture> texture;
    Vec2 spriteSize, pivot;
    Rect uvRect;
    Color tint = Color::White();
    int sortingLayer = 0, sortingOrder = 0;
    // These values stand when the target has no collider or no body to read them from.
    float mass = 1, density = 1, friction = 0.4f, bounciness = 0;
    Vec2 velocity;
    float angularVelocity = 0;
};

// Fills s and returns false when the node has no usable picture or no convex outline. For a
// fragment it succeeds with texture still null, and CutOne then reads the picture from the mesh.
bool Describe(Node& target, Source& s) {
    // A fragment is drawn by a mesh of its own; the object it came from by a sprite.
    auto* sprite = target.GetComponent<SpriteRenderer>();
    auto* mesh = target.GetComponent<MeshRenderer>();
    auto* fragment = target.GetComponent<SpriteFragment>();
    if (sprite && sprite->GetSprite() && sprite->GetSprite()->GetTexture()) {
        const Sprite& sp = *sprite->GetSprite();
        s.texture = sp.GetTexture();
        s.spriteSize = sp.Size();
        s.pivot = sp.Pivot();
        s.uvRect = sp.UvRect();
        s.tint = sprite->GetColor();
        s.sortingLayer = sprite->SortingLayerID();
        s.sortingOrder = sprite->SortingOrder();
    } else if (!(mesh && fragment)) {
        return false;
    }
    // The outline comes from the first of these that exists: polygon collider, box collider,
    // sprite rectangle. A collider therefore decides the shape even when the picture is larger.
    if (auto* poly = target.GetComponent<PolygonCollider2D>()) {
        s.outline = poly->Points();
        for (Vec2& p : s.outline) p += poly->Offset();
    } else if (auto* box = target.GetComponent<BoxCollider2D>()) {
        Vec2 h = box->Size() * 0.5f, o = box->Offset();
        s.outline = {o + Vec2{-h.x, -h.y}, o + Vec2{h.x, -h.y}, o + Vec2{h.x, h.y}, o + Vec2{-h.x, h.y}};
    } else if (s.texture) {
        // The pivot is the local origin: a 2 by 1 sprite with pivot (0.5, 0.5) has its lower
        // corner at (-1, -0.5).
        Vec2 lo = {-s.pivot.x * s.spriteSize.x, -s.pivot.y * s.spriteSize.y};
        s.outline = {lo, lo + Vec2{s.spriteSize.x, 0}, lo + s.spriteSize, lo + Vec2{0, s.spriteSize.y}};
    }
    if (s.outline.size() < 3) return false;
    // Split drops sides whose signed area is not positive, so a clockwise outline could not be
    // cut. Mirrored sizes or points can produce one.
    if (slice::SignedArea(s.outline) < 0) std::reverse(s.outline.begin(), s.outline.end());
    if (!slice::IsConvex(s.outline)) return false;
    if (auto* c = target.GetComponent<Collider2D>()) {
        s.density = c->Density();
        s.friction = c->Friction();
        s.bounciness = c->Bounciness();
    }
    if (auto* body = target.GetComponent<Rigidbody2D>()) {
        s.mass = body->Mass();
        s.velocity = body->Velocity();
        s.angularVelocity = body->AngularVelocity();
    }
    return true;
}

// A fragment's picture: the fan of its convex piece, textured from the sprite under it.
std::shared_ptr<Mesh> PieceMesh(const slice::Polygon& piece, const std::vector<Vec2>& uvs, Color tint) {
    auto mesh = std::make_shared<Mesh>();
    std::vector<Vec3> positions;
    positions.reserve(piece.size());
    for (Vec2 p : piece) positions.emplace_back(p, 0.0f);
    std::vector<uint32_t> indices;
    // Five vertices give the triangles 0 1 2, 0 2 3 and 0 3 4, which covers the piece because it
    // is convex. Testing i + 1 instead of size - 1 avoids unsigned wrap on an empty piece.
    for (uint32_t i = 1; i + 1 < piece.size(); ++i) indices.insert(indices.end(), {0, i, i + 1});
    mesh->SetPositions(std::move(positions));
    mesh->SetUvs(uvs);
    // The tint is stored per vertex; when this fragment is cut again, CutOne reads it back from
    // the first colour.
    mesh->SetColors(std::vector<Color>(piece.size(), tint));
    mesh->SetIndices(std::move(indices));
    return mesh;
}

// Cuts one node and, below the depth limit, its fragments. Returning before the record is pushed
// means the node counts as not cut.
void CutOne(Node& target, const ExplodeDef& def, int level, std::vector<SliceRecord>& out) {
    Source s;
    if (!Describe(target, s)) return;
    // A fragment carries its picture in its mesh: the texture, the UVs and the outline already.
    auto* ownMesh = target.GetComponent<MeshRenderer>();
    if (!s.texture && ownMesh) {
        MaterialPropertyBlock block;
        ownMesh->GetPropertyBlock(block);
        s.texture = block.GetTexture("_MainTex");
        s.sortingLayer = ownMesh->SortingLayerID();
        s.sortingOrder = ownMesh->SortingOrder();
        const auto& colors = ownMesh->GetMesh()->Colors();
        if (!colors.empty()) s.tint = colors.front();
    }
    if (!s.texture) return;

    std::vector<slice::Polygon> pieces = slice::Cut(s.outline, def.cuts, Random::Gameplay());
    // A single piece is the untouched outline, so the target stays as it is.
    if (pieces.size() < 2) return;
    // The whole outline is the reference for both the mass shares and the outward directions of
    // its pieces.
    float total = slice::SignedArea(s.outline);
    Vec2 centre = slice::Centroid(s.outline);

    Engine& engine = *Engine::Current();
    Node* parent = target.Parent();
    SliceRecord record;
    record.cut = &target;
    Affine2 toWorld = target.LocalToWorld();
    for (size_t i = 0; i < pieces.size(); ++i) {
        const slice::Polygon& piece = pieces[i];
        std::vector<Vec2> uvs;
        if (ownMesh) {
            // Inside a fragment the UVs follow from the fragment's own (an affine map of its outline).
            const auto& from = ownMesh->GetMesh()->Positions();
            const auto& fromUv = ownMesh->GetMesh()->Uvs();
            if (from.size() < 3 || fromUv.size() < from.size()) return;
            Vec2 a = from[0].xy(), b = from[1].xy(), c = from[2].xy();
            // Twice the signed area of the mesh's first triangle. A value near zero means its
            // corners lie on a line and cannot define the mapping, and dividing by it would fail.
            float det = Vec2::Cross(b - a, c - a);
            if (std::fabs(det) < 1e-12f) return;
            for (Vec2 p : piece) {
                // u and v are the weights of p along a to b and a to c. With a (0,0), b (2,0), c
                // (0,2) and p (1,0), det is 4, u is 0.5 and v is 0, so the result lies midway
                // between the first two UVs.
                float u = Vec2::Cross(p - a, c - a) / det, v = Vec2::Cross(b - a, p - a) / det;
                uvs.push_back(fromUv[0] + (fromUv[1] - fromUv[0]) * u + (fromUv[2] - fromUv[0]) * v);
            }
        } else {
            uvs = slice::SpriteUvs(piece, s.spriteSize, s.pivot, s.uvRect);
        }
        // The pieces cover the outline, so the shares add up to about 1; a quarter of the area
        // takes a quarter of the mass.
        float share = slice::SignedArea(piece) / total;
        engine.BeginBatch();
        Node* n = parent ? parent->CreateChild(target.Name() + " Fragment")
                         : engine.CreateNode(target.Name() + " Fragment");
        n->SetLayer(target.Layer());
        // The piece is still in the target's local coordinates. Giving the new sibling the same
        // parent and local transform makes it appear exactly where it was in the whole.
        n->SetLocalPosition(target.LocalPosition());
        n->SetLocalRotation(target.LocalRotation());
        n->SetLocalScale(target.LocalScale());
        auto* renderer = n->AddComponent<MeshRenderer>(PieceMesh(piece, uvs, s.tint));
        renderer->SetSortingLayerID(s.sortingLayer);
        renderer->SetSortingOrder(s.sortingOrder);
        MaterialPropertyBlock block;
        block.SetTexture("_MainTex", s.texture);
        renderer->SetPropertyBlock(block);
        auto* body = n->AddComponent<Rigidbody2D>();
        body->SetBodyType(RigidbodyType2D::Dynamic);
        auto* collider = n->AddComponent<PolygonCollider2D>(piece);
        collider->SetDensity(s.density);
        collider->SetFriction(s.friction);
        collider->SetBounciness(s.bounciness);
        collider->SetCollisionGroup(def.collisionGroup);
        n->AddComponent<SpriteFragment>(def.removeBelowY);
        engine.EndBatch();
        // The floor keeps the mass above zero even for a tiny share or a massless source.
        body->SetMass(std::max(s.mass * share, 1e-4f));
        // Points from the centre of the whole to the centre of the piece, turned into world space
        // because velocities are not in the node's local axes.
        Vec2 away = toWorld.ApplyVector(slice::Centroid(piece) - centre).Normalized();
        // The push is added to the motion the target already had: a force of 0.5 adds a speed of 5
        // outward.
        body->SetVelocity(s.velocity + away * (def.force * 10.0f));
        body->SetAngularVelocity(s.angularVelocity);
        record.fragments.emplace_back(n);
    }
    // This applies at every level, so with it set a fragment that is cut again is removed in
    // favour of its own pieces.
    if (def.destroyCut) {
        target.SetActive(false);
        engine.Destroy(&target);
    }
    out.push_back(record);
    // Level starts at 1, so a depth of 1 or less cuts just the target, while 2 also cuts its
    // fragments once.
    if (level < def.depth)
        for (const Ref<Node>& f : out.back().fragments)
            if (Node* fragment = f.Get()) CutOne(*fragment, def, level + 1, out);
}

}  // namespace

void SpriteFragment::Update() {
    // A fragment exactly at the limit stays. The flag is set before the callback, so
    // OnBeforeDestroy runs once even if Update is called again before the node is gone.
    if (removed_ || node().Position().y >= removeBelowY) return;
    removed_ = true;
    if (OnBeforeDestroy) OnBeforeDestroy();
    Engine::Current()->Destroy(GetNode());
}

// The target's record comes first, followed depth-first by those of its fragments. Without a
// running engine the list is empty and nothing is logged.
std::vector<SliceRecord> SpriteSlicer::Explode(Node& target, const ExplodeDef& def) {
    std::vector<SliceRecord> records;
    if (!Engine::Current()) return records;
    CutOne(target, def, 1, records);
    // An empty list means the target itself could not be cut; a fragment that fails deeper down
    // gives no warning.
    if (records.empty()) Log::Warning("SLICER: {} could not be cut", target.Name());
    return records;
}

}  // namespace eng
