// HostRunner.cpp: one run of an application, from its factory to its end,
// the delivery of input events, the frame numbering and the outputs.
#include "HostRunner.h"

#include <SDL.h>
#include <SDL_image.h>

#include <time.h>

#include <cerrno>
#include <cstring>

#include "OspHost.h"
#include "OspLog.h"

namespace Osp {
namespace Host {
namespace {

RunConfig g_config;
IFrameObserver* g_observer = nullptr;
Runner* g_current = nullptr;

Osp::Ui::KeyCode KeyOf(InputKind kind) {
    return kind == InputKind::KeyUp ? Osp::Ui::KEY_SIDE_UP : Osp::Ui::KEY_SIDE_DOWN;
}

Osp::Base::result RunConfigured(Osp::App::ApplicationFactory factory) {
    Runner runner(g_config);
    return runner.Run(factory);
}

}  // namespace

void ConfigureRun(const RunConfig& config) {
    g_config = config;
    SetRunEntry(&RunConfigured);
}
const RunConfig& GetRunConfig() { return g_config; }
void SetFrameObserver(IFrameObserver* observer) { g_observer = observer; }

Runner::Runner(const RunConfig& config) : m_config(config) {}

Runner::~Runner() {
    if (m_record) std::fclose(m_record);
    if (m_frameLog) std::fclose(m_frameLog);
}

Runner* Runner::Current() { return g_current; }

Osp::Ui::Controls::Form* Runner::CurrentForm() const {
    return m_appFrame ? m_appFrame->GetFrame()->GetCurrentForm() : nullptr;
}

bool Runner::PastLastFrame() const { return m_config.frames > 0 && m_nextFrame > m_config.frames; }

void Runner::Deliver(const InputEvent& event) {
    using Osp::Graphics::Point;
    using Osp::Ui::TouchStatus;
    Osp::Ui::Controls::Form* form = CurrentForm();
    bool delivered = true;
    switch (event.kind) {
        case InputKind::Press:
        case InputKind::Move:
        case InputKind::Release: {
            if (m_background || !form) {
                delivered = false;
                break;
            }
            const TouchStatus status = event.kind == InputKind::Press  ? Osp::Ui::TOUCH_PRESSED
                                       : event.kind == InputKind::Move ? Osp::Ui::TOUCH_MOVED
                                                                       : Osp::Ui::TOUCH_RELEASED;
            form->DeliverTouch(status, Point(event.x, event.y));
            break;
        }
        case InputKind::KeyUp:
        case InputKind::KeyDown:
            if (m_background || !form) {
                delivered = false;
                break;
            }
            form->DeliverKey(true, KeyOf(event.kind));
            // The form may have gone while handling the press.
            if ((form = CurrentForm())) form->DeliverKey(false, KeyOf(event.kind));
            break;
        case InputKind::Background:
            if (m_background) {
                delivered = false;
                break;
            }
            m_background = true;
            m_app->OnBackground();
            break;
        case InputKind::Foreground:
            if (!m_background) {
                delivered = false;
                break;
            }
            m_background = false;
            m_app->OnForeground();
            break;
        case InputKind::SilentOn:
        case InputKind::SilentOff:
            SetSilentMode(event.kind == InputKind::SilentOn);
            break;
    }
    if (delivered && m_record) {
        InputEvent numbered = event;
        numbered.frame = m_nextFrame;
        std::fprintf(m_record, "%s\n", FormatInputEvent(numbered).c_str());
        // Flushed at once: a record is most wanted after a crash.
        std::fflush(m_record);
    }
}

bool Runner::ServeFrame() {
    if (!HasPendingRedraw()) return false;
    const int frame = m_nextFrame++;
    if (g_observer) g_observer->OnFrameStarting(frame);
    DrawPendingControls();
    if (m_frameLog) {
        // The real clock, whatever the game's clock is: the log says when a
        // player saw the frame.
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::fprintf(m_frameLog, "%d %lld.%03ld\n", frame, (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000,
                     (now.tv_nsec / 1000) % 1000);
    }
    if (g_observer) g_observer->OnFrameDrawn(frame);
    return true;
}

bool Runner::OpenRecord() {
    if (m_config.recordPath.empty()) return true;
    m_record = std::fopen(m_config.recordPath.c_str(), "w");
    if (!m_record) {
        Osp::Log::Say("host", "cannot write the record %s: %s", m_config.recordPath.c_str(),
                     std::strerror(errno));
        return false;
    }
    for (const std::string& c : m_config.recordComments) std::fprintf(m_record, "# %s\n", c.c_str());
    std::fflush(m_record);
    return true;
}

bool Runner::OpenFrameLog() {
    if (m_config.frameLogPath.empty()) return true;
    m_frameLog = std::fopen(m_config.frameLogPath.c_str(), "w");
    if (m_frameLog) return true;
    Osp::Log::Say("host", "cannot write the frame log %s: %s", m_config.frameLogPath.c_str(), std::strerror(errno));
    return false;
}

bool Runner::CloseFrameLog() {
    if (!m_frameLog) return true;
    const bool ok = !std::ferror(m_frameLog) && std::fclose(m_frameLog) == 0;
    m_frameLog = nullptr;
    if (!ok) Osp::Log::Say("host", "the frame log %s could not be written completely", m_config.frameLogPath.c_str());
    return ok;
}

bool Runner::WriteScreenshot() {
    if (m_config.screenshotPath.empty()) return true;
    const Osp::Ui::Controls::Form* form = CurrentForm();
    const std::uint32_t* pixels = form ? form->GetSurfacePixels() : nullptr;
    std::string reason = "the application shows no form";
    if (pixels && SavePng(m_config.screenshotPath, pixels, form->GetBounds().width, form->GetBounds().height, reason))
        return true;
    Osp::Log::Say("host", "cannot write the screenshot %s: %s", m_config.screenshotPath.c_str(),
                 reason.c_str());
    return false;
}

Osp::Base::result Runner::Run(Osp::App::ApplicationFactory factory) {
    using Osp::Base::E_FAILURE;
    if (g_current) {
        Osp::Log::Say("host", "an application is already running");
        return E_FAILURE;
    }
    if (!OpenRecord() || !OpenFrameLog()) return E_FAILURE;
    std::unique_ptr<HostLoop> host = m_config.headless ? MakeHeadlessHost(m_config) : MakeWindowHost(m_config);
    if (!host->Open()) return E_FAILURE;

    g_current = this;
    SetCurrentRun(this);
    Osp::Base::result outcome = Osp::Base::E_SUCCESS;
    m_app = factory ? factory() : nullptr;
    if (!m_app) {
        Osp::Log::Say("host", "the application factory made no application");
        outcome = E_FAILURE;
    } else {
        m_appFrame = std::make_unique<Osp::App::AppFrame>();
        m_registry = std::make_unique<Osp::App::AppRegistry>();
        if (m_app->OnAppInitializing(*m_registry)) {
            host->Loop(*this);
            m_app->OnAppTerminating(*m_registry, false);
            if (!WriteScreenshot()) outcome = E_FAILURE;
            if (!CloseFrameLog()) outcome = E_FAILURE;
        } else {
            Osp::Log::Say("host", "the application failed to initialise");
            outcome = E_FAILURE;
        }
        // The forms go with the frame before the application that made them.
        m_appFrame.reset();
        delete m_app;
        m_app = nullptr;
        m_registry.reset();
    }
    g_current = nullptr;
    SetCurrentRun(nullptr);
    host->Close();
    return outcome;
}

bool SavePng(const std::string& path, const std::uint32_t* pixels, int width, int height, std::string& reason) {
    // SDL only reads the pixels here; the surface does not own them.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(pixels), width, height, 32,
                                                              width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        reason = SDL_GetError();
        return false;
    }
    const bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
    if (!ok) reason = SDL_GetError();
    SDL_FreeSurface(surface);
    return ok;
}

}  // namespace Host
}  // namespace Osp
