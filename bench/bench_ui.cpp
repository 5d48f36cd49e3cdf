// A busy screen: 300 UI elements (panels, icons, buttons, a masked list) of which 40 are text
// labels whose text changes every frame, laid out, routed and drawn through the null device.
// What is measured is our own CPU per frame (Engine::Frame), no GPU. Target: under 1 ms.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/Core.h"
#include "engine/render/Render.h"
#include "engine/resources/Resources.h"
#include "engine/ui/UI.h"

using namespace eng;

namespace {

// The build's asset tree (for the fonts): BAR_ASSETS, or the first "assets" folder with fonts
// above the program.
std::string FindAssets() {
    if (const char* env = std::getenv("BAR_ASSETS")) return env;
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    for (auto p = exe.parent_path(); !p.empty() && p != p.root_path(); p = p.parent_path())
        if (std::filesystem::exists(p / "assets" / "fonts" / "NotoSans-Regular.ttf", ec))
            return (p / "assets").string();
    return "assets";
}

struct Screen {
    Engine engine;
    std::vector<Text*> labels;
    int elements = 0;

    Screen() {
        Resources::SetRoot(FindAssets());
        FontLibrary::Get().Reset();
        auto& r = engine.GetSystem<Renderer>();
        auto device = std::make_shared<NullDevice>();
        device->SetRecordGeometry(false);
        r.SetDevice(device);
        r.SetDrawableSize(1080, 1920);
        std::vector<uint8_t> px(64 * 64 * 4, 200);
        auto atlas = Texture::Create(64, 64, TextureFormat::RGBA8, px.data(), "atlas");
        auto panel = Sprite::Create(atlas, {0, 0, 32, 32}, {0.5f, 0.5f}, 100, {8, 8, 8, 8});
        auto icon = Sprite::Create(atlas, {32, 32, 32, 32});

        engine.BeginBatch();
        Node* root = engine.CreateNode("Canvas");
        root->AddComponent<Canvas>();
        root->AddComponent<CanvasScaler>()->referenceResolution = {1080, 1920};
        auto place = [&](Node* parent, Vec2 pos, Vec2 size) {
            Node* n = parent->CreateChild("e");
            auto* rt = n->AddComponent<RectTransform>();
            rt->SetSizeDelta(size);
            rt->SetAnchoredPosition(pos);
            ++elements;
            return n;
        };
        const char* langs[] = {"EN", "RU", "JP", "CN"};
        // 20 panels of 14: a sliced background, a group, 8 icons, 2 buttons, 2 labels.
        for (int p = 0; p < 20; ++p) {
            Vec2 at{-270.0f + float(p % 4) * 180, -800.0f + float(p / 4) * 400};
            Node* panelNode = place(root, at, {170, 380});
            auto* bg = panelNode->AddComponent<Image>(panel);
            bg->SetType(Image::Type::Sliced);
            Node* group = place(panelNode, {0, 0}, {160, 360});
            group->AddComponent<CanvasGroup>()->alpha = 0.9f;
            for (int i = 0; i < 8; ++i)
                place(group, {-60.0f + float(i % 4) * 40, 120.0f - float(i / 4) * 40}, {32, 32})
                    ->AddComponent<Image>(icon);
            for (int b = 0; b < 2; ++b) {
                Node* bn = place(group, {0, -40.0f - float(b) * 60}, {140, 50});
                bn->AddComponent<Image>(panel)->SetType(Image::Type::Sliced);
                bn->AddComponent<Button>();
            }
            for (int t = 0; t < 2; ++t) {
                Node* tn = place(group, {0, 40.0f - float(t) * 140}, {150, 40});
                auto* text = tn->AddComponent<Text>("0");
                text->SetFontSize(24);
                text->SetLanguage(langs[(p + t) % 4]);
                labels.push_back(text);
            }
        }
        // A masked list of 20 rows under a scroll view.
        Node* view = place(root, {0, 600}, {600, 300});
        view->AddComponent<Image>();
        view->AddComponent<Mask>();
        auto* sr = view->AddComponent<ScrollRect>();
        Node* content = place(view, {0, 0}, {600, 1200});
        sr->content = content->GetComponent<RectTransform>();
        for (int i = 0; i < 19; ++i)
            place(content, {0, 560.0f - float(i) * 60}, {580, 56})->AddComponent<Image>(panel);
        engine.EndBatch();
        engine.Frame(1.0f / 60);
    }
};

void BM_UiScreenFrame(benchmark::State& state) {
    Screen s;
    const char* words[] = {"Coins", "Монеты", "コイン", "金币"};
    long long frame = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < s.labels.size(); ++i)
            s.labels[i]->SetText(fmt::format("{} {}", words[i % 4], (frame * 7 + long(i) * 13) % 100000));
        s.engine.Frame(1.0f / 60);
        ++frame;
    }
    state.counters["elements"] = double(s.elements);
    state.counters["labels"] = double(s.labels.size());
    state.counters["draws"] = double(s.engine.GetSystem<Renderer>().LastDrawCount());
}
BENCHMARK(BM_UiScreenFrame)->Unit(benchmark::kMicrosecond);

// The same screen when nothing changes: layout and drawing only.
void BM_UiScreenFrameStatic(benchmark::State& state) {
    Screen s;
    for (auto _ : state) s.engine.Frame(1.0f / 60);
}
BENCHMARK(BM_UiScreenFrameStatic)->Unit(benchmark::kMicrosecond);

// Pointer routing: a press and release over the busy screen.
void BM_UiClick(benchmark::State& state) {
    Screen s;
    auto* events = EventSystem::Current();
    for (auto _ : state) {
        events->Press({540, 700});
        events->Release({540, 700});
    }
}
BENCHMARK(BM_UiClick)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
