#pragma once
// The program: the window (or an offscreen surface when headless) with a GLES 3 context, the
// frame loop, the command line, input scripts and screenshots. The game hands in a GameDef
// that registers its scenes; the engine starts with build index 0 unless --scene asks for a
// sandbox.
#include <SDL.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/FramePacer.h"
#include "engine/app/HeapStats.h"
#include "engine/app/Options.h"
#include "engine/app/Script.h"
#include "engine/core/Engine.h"
#include "engine/core/Signal.h"
#include "engine/store/Store.h"

namespace eng {

class App;
class InputBridge;

struct GameDef {
    std::string title = "Game";
    // Called once the window, the engine and the save folder exist, before the first frame:
    // register scenes, create services. Returns the build index (or sandbox) to open; a negative
    // value ends the program with an error.
    std::function<int(App&)> setup;
    // Called after the engine is gone.
    std::function<void()> shutdown;
};

class App {
public:
    App();
    ~App();
    static App* Current();
    int Run(int argc, char** argv, const GameDef& def);

    const Options& GetOptions() const { return options_; }
    Engine& GetEngine() { return *engine_; }
    SDL_Window* Window() const { return window_; }
    bool Headless() const { return options_.headless; }
    // Size of what is drawn into, in pixels (high-DPI safe).
    int DrawableWidth() const { return drawableW_; }
    int DrawableHeight() const { return drawableH_; }
    // Window size in screen coordinates (what mouse events use).
    int WindowWidth() const { return windowW_; }
    int WindowHeight() const { return windowH_; }
    const std::string& SaveDir() const { return saveDir_; }
    const std::string& AssetRoot() const { return assetRoot_; }
    bool Focused() const { return focused_; }

    // Every SDL event goes through these handlers in order; one returning true consumes it.
    int AddEventHandler(std::function<bool(const SDL_Event&)> handler);
    void RemoveEventHandler(int id);
    // Ends the loop after the current frame.
    void Quit() { quit_ = true; }
    // Writes the next presented frame to a PNG.
    void RequestScreenshot(std::string file);
    // Reads the current back buffer into RGBA rows, top row first.
    std::vector<unsigned char> ReadPixels(int& w, int& h) const;

    // How the loop waits between frames, with the frame times so far (null before Run). It stays
    // after Run returns, so a benchmark can read the whole run's figures.
    const FramePacer* Pacer() const { return pacer_.get(); }

    Signal<bool> OnFocusChanged;  // true when the game comes back
    Signal<int, int> OnDrawableResized;

    // Writes RGBA pixels (top row first) as PNG.
    static bool WritePng(const std::string& file, const unsigned char* rgba, int w, int h);

private:
    // One pass of the frame loop; false once the run is over.
    bool Frame();
    // Tears the run down after the last frame; the program's exit code.
    int Finish();
    bool InitVideo();
    // The asset tree: a folder, an archive (--assets FILE), or on Android the package's assets.
    void UseAssets();
    void PumpEvents();
    // Shows the frame drawn; `drawn` false (a frame --draw-every left out) swaps nothing.
    void Present(bool drawn);
    // Whether this frame is drawn: always, unless --draw-every leaves it out and no screenshot
    // falls due at its end.
    bool DrawsFrame(float dt) const;
    void TakeScreenshots(float time);
    void StartPacing();
    double TargetRate() const;
    void ReportFrameTimes(const std::string& line) const;
    // One live-heap sample (--heap-stats), `seconds` of real time into the frame loop; `scene`
    // names the scene for a sample taken at its fixed point after a load (SceneHeapSampler).
    void ReportHeap(double seconds, const std::string& scene = {}) const;

    Options options_;
    std::unique_ptr<InputBridge> inputBridge_;
    std::function<void()> shutdown_;
    std::chrono::steady_clock::time_point started_, last_, lastReport_, loopStart_, lastHeapReport_;
    bool heapStats_ = false;
    SceneHeapSampler sceneHeap_;
    ScopedConnection sceneHeapLink_;
    std::unique_ptr<Store> store_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<FramePacer> pacer_;
    bool swapInterval1_ = false;  // the driver took a swap interval of 1
    SDL_Window* window_ = nullptr;
    SDL_GLContext gl_ = nullptr;
    int drawableW_ = 0, drawableH_ = 0, windowW_ = 0, windowH_ = 0;
    std::string saveDir_, assetRoot_;
    bool quit_ = false;
    bool focused_ = true;
    std::optional<Script> script_;
    std::vector<std::string> pendingShots_;
    std::vector<ScreenshotRequest> timedShots_;
    int failedShots_ = 0;  // the run ends with an error when a screenshot was lost
    std::vector<std::pair<int, std::function<bool(const SDL_Event&)>>> handlers_;
    int nextHandler_ = 1;
};

}  // namespace eng
