// SPDX-License-Identifier: Zlib
// HistoryRecorder.cpp: watching the run and writing finished games.
#include "app/records/HistoryRecorder.h"

#include <cstdint>

#include "app/records/Stats.h"
#include "core/Replay.h"
#include "platform/OspLog.h"

#ifndef TARVIK_VERSION_NUMBER
#define TARVIK_VERSION_NUMBER 0
#endif

namespace {
HistoryRecorder* g_active = nullptr;
HistoryRecorder::GameKept g_gameKept = nullptr;
}

void HistoryRecorder::SetGameKept(GameKept listener) { g_gameKept = listener; }

HistoryRecorder* HistoryRecorder::Active() { return g_active; }
void HistoryRecorder::SetActive(HistoryRecorder* recorder) { g_active = recorder; }

HistoryRecorder::HistoryRecorder(unsigned seed, int dailyDay, Osp::Host::IFrameObserver* next)
    : m_next(next), m_seed(seed), m_dailyDay(dailyDay) {
    AppGameEvents().Add(this);
}

HistoryRecorder::FormHooks HistoryRecorder::s_form;

void HistoryRecorder::SetFormHooks(const FormHooks& hooks) { s_form = hooks; }

bool HistoryRecorder::BotPlaying() { return s_form.botPlaying && s_form.botPlaying(); }

HistoryRecorder::~HistoryRecorder() {
    AppGameEvents().Remove(this);
    if (g_active == this) g_active = nullptr;
}

void HistoryRecorder::OnGameStarted(unsigned seed, int court) {
    // The demo just ended (its bot had a hand in the last game and plays no
    // more): see OnInputDelivered.
    if (m_botInGame && !BotPlaying()) m_afterDemo = true;
    m_tally.OnGameStarted(seed, court);
    // Only the game that starts from the day's seed is the challenge: the
    // next one (play again, a demo's, the one after a demo) is not.
    m_gameDaily = m_dailyDay;
    m_dailyDay = 0;
    m_gameBoard = m_nextBoard;
    m_nextBoard = kHistoryOffBoard;
    m_started = std::time(nullptr);
    m_botInGame = false;
    m_timeUpPending = false;
}

void HistoryRecorder::OnTimeUp(int score) {
    const bool counting = m_tally.InGame();
    m_tally.OnTimeUp(score);
    m_timeUpPending = counting;
}

void HistoryRecorder::Restarted(unsigned seed, int dailyDay) {
    Rebase(seed, dailyDay);
    m_dropDelivering = true;
}

void HistoryRecorder::Rebase(unsigned seed, int dailyDay) {
    m_seed = seed;
    // The game it restarted has started already.
    m_gameDaily = dailyDay;
    m_dailyDay = 0;
    m_gameBoard = kHistoryOffBoard;
    m_events.clear();
    const Osp::Host::Runner* runner = Osp::Host::Runner::Current();
    m_base = runner ? runner->NextFrame() : 1;
}

unsigned SeedAfterDemo(unsigned seed, int frame) {
    // FNV-1a of both: the same run at the same frame gets the same seed.
    std::uint32_t hash = 2166136261u;
    for (std::uint32_t v : {static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(frame)})
        for (int i = 0; i < 4; ++i) hash = (hash ^ ((v >> (8 * i)) & 0xFFu)) * 16777619u;
    return hash;
}

void HistoryRecorder::OnFrameStarting(int frame) {
    if (m_next) m_next->OnFrameStarting(frame);
}

void HistoryRecorder::OnInputDelivered(const Osp::Host::InputEvent& event) {
    if (m_next) m_next->OnInputDelivered(event);
    if (m_afterDemo) {
        // The input that ended the demo, and the rest of its gesture, which
        // the demo swallows up to its release, leave the replay. Then the
        // game starts over from a seed of its own, so that its replay needs
        // no demo (a check never starts one) and a record, which holds the
        // run's seed and this frame, replays it alike.
        if (event.kind == Osp::Host::InputKind::Press || event.kind == Osp::Host::InputKind::Move) return;
        m_afterDemo = false;
        if (!s_form.reseed) return;
        const unsigned seed = SeedAfterDemo(m_seed, event.frame);
        s_form.reseed(seed);
        Rebase(seed, 0);
        return;
    }
    if (m_dropDelivering) {
        m_dropDelivering = false;
        return;
    }
    Osp::Host::InputEvent rebased = event;
    rebased.frame = event.frame - m_base + 1;
    if (rebased.frame >= 1) m_events.push_back(rebased);
}

void HistoryRecorder::OnFrameDrawn(int frame) {
    if (m_next) m_next->OnFrameDrawn(frame);
    // The demo bot plays through the game's handlers, past the input this
    // records: a game it had a hand in has no replay and is no player's.
    if (BotPlaying()) m_botInGame = true;
    if (!m_timeUpPending) return;
    m_timeUpPending = false;
    Write(frame);
}

void HistoryRecorder::Write(int frame) {
    const int replayFrame = frame - m_base + 1;
    const int daily = m_gameDaily, board = m_gameBoard;
    m_gameDaily = 0;
    m_gameBoard = kHistoryOffBoard;
    if (!m_enabled || m_botInGame) return;
    HistoryGame game;
    game.dayUtc = UtcDay(m_started);
    game.timeUtc = UtcTimeOfDay(m_started);
    game.seed = m_seed;
    game.court = m_tally.Court();
    game.score = m_tally.Score();
    game.shots = m_tally.Shots();
    game.baskets = m_tally.Baskets();
    game.cleans = m_tally.Cleans();
    game.longestRun = m_tally.LongestRun();
    game.topMultiplier = m_tally.TopMultiplier();
    game.version = ProgramVersion();
    game.tally = kTallyFromEvents;
    game.daily = daily;
    game.board = board;
    game.frames = replayFrame;
    std::vector<HistoryEvent> replay;
    for (const Osp::Host::InputEvent& e : m_events)
        if (e.frame <= replayFrame) replay.push_back({e.frame, static_cast<int>(e.kind), e.x, e.y});
    if (g_gameKept) g_gameKept(game, replay);
    m_lastWrite = HistoryDb::AddGame(game, m_tally.Spots(), replay) ? 1 : -1;
    if (m_lastWrite < 0) Osp::Log::SayOnce("history-write", "db", "the game could not be kept in the history");
}
