// SPDX-License-Identifier: Zlib
// OspUi.cpp: controls, containers, forms, the frame, and the queue of redraw
// requests that the runner serves between events.
#include "platform/OspHost.h"
#include "platform/OspUi.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace Osp {
namespace {

using Osp::Ui::Control;

// The control is null once it has been withdrawn from a batch that is being served; entries still
// in the queue are erased instead.
struct RedrawRequest {
    const Control* control;
    bool show;
};

// RequestRedraw keeps at most one entry per control here, in the order of the first requests.
std::vector<RedrawRequest>& PendingRedraws() {
    static std::vector<RedrawRequest> pending;
    return pending;
}

// The batch DrawPendingControls is serving, so that a control deleted by an
// earlier Draw of the batch is skipped rather than drawn after its death.
std::vector<RedrawRequest>* g_serving = nullptr;

void WithdrawRedraw(const Control* control) {
    auto& p = PendingRedraws();
    p.erase(std::remove_if(p.begin(), p.end(), [control](const RedrawRequest& r) { return r.control == control; }),
            p.end());
    // Entries of the running batch are blanked, not erased: DrawPendingControls walks it by index,
    // and erasing would shift the later controls under that index.
    if (g_serving) {
        for (RedrawRequest& r : *g_serving)
            if (r.control == control) r.control = nullptr;
    }
}

Osp::Host::IDisplay* g_display = nullptr;

constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;

// Listeners arrive by const reference but are called through non-const methods, hence the cast.
// Identity is the address, not the value.
template <typename T>
void AddOnce(std::vector<T*>& list, const T& item) {
    T* p = const_cast<T*>(&item);
    if (std::find(list.begin(), list.end(), p) == list.end()) list.push_back(p);
}

template <typename T>
void RemoveItem(std::vector<T*>& list, const T& item) {
    list.erase(std::remove(list.begin(), list.end(), &item), list.end());
}

}  // namespace

namespace Ui {

using Osp::Base::E_INVALID_ARG;
using Osp::Base::E_INVALID_STATE;
using Osp::Base::E_OBJ_NOT_FOUND;
using Osp::Base::E_SUCCESS;
using Osp::Graphics::Canvas;
using Osp::Graphics::Point;
using Osp::Graphics::Rectangle;

Control::~Control() { WithdrawRedraw(this); }

result Control::Draw() {
    // The canvases over the surface clear it on their first draw, or skip
    // the clear when that draw covers it (the game's opaque court).
    if (!m_surface.empty()) m_memory.DeferClear();
    const result r = OnDraw();
    // Still pending means that OnDraw drew nothing that settled the clear. Without this fill, the
    // picture of the previous Draw would stay on the surface.
    if (m_memory.IsClearPending()) {
        std::fill(m_surface.begin(), m_surface.end(), kOpaqueBlack);
        m_memory.ClearedByOwner();
    }
    return r;
}

// Having nothing to show counts as success. A control without a parent ends here too, since
// dynamic_cast of a null pointer gives null.
result Control::Show() {
    // Only what the frame shows reaches the screen.
    auto* frame = dynamic_cast<Controls::Frame*>(m_pParent);
    if (!frame || frame->GetCurrentForm() != this || m_surface.empty()) return E_SUCCESS;
    if (g_display) g_display->Present(m_surface.data(), m_bounds.width, m_bounds.height);
    return E_SUCCESS;
}

void Control::RequestRedraw(bool show) const {
    for (RedrawRequest& r : PendingRedraws()) {
        if (r.control == this) {
            // A request to show is never lost in the merge: false followed by true leaves one
            // entry with show set, and a later false does not reset it.
            r.show = r.show || show;
            return;
        }
    }
    PendingRedraws().push_back({this, show});
}

Canvas* Control::GetCanvasN() const {
    if (m_surface.empty()) return nullptr;
    auto* canvas = new Canvas();
    // The canvas draws into the surface itself; the surface outlives it
    // because the caller deletes the canvas within the frame.
    auto* pixels = const_cast<std::uint32_t*>(m_surface.data());
    if (canvas->Construct(pixels, m_bounds.width, m_bounds.height, m_bounds.width) != E_SUCCESS) {
        delete canvas;
        return nullptr;
    }
    // All canvases of this control share one m_memory, so a clear done through one of them is
    // known to the next and to Draw.
    canvas->Remember(&m_memory);
    return canvas;
}

void Control::AddTouchEventListener(const ITouchEventListener& listener) { AddOnce(m_touchListeners, listener); }
void Control::RemoveTouchEventListener(const ITouchEventListener& listener) { RemoveItem(m_touchListeners, listener); }
void Control::AddKeyEventListener(const IKeyEventListener& listener) { AddOnce(m_keyListeners, listener); }
void Control::RemoveKeyEventListener(const IKeyEventListener& listener) { RemoveItem(m_keyListeners, listener); }

result Control::OnInitializing() { return E_SUCCESS; }
result Control::OnTerminating() { return E_SUCCESS; }
result Control::OnDraw() { return E_SUCCESS; }

void Control::DeliverTouch(TouchStatus status, const Point& point) {
    // Only a press moves the start: pressed at (10, 20) and then moved to (15, 20), the listeners
    // get start (10, 20) and current (15, 20).
    if (status == TOUCH_PRESSED) m_touchStart = point;
    const TouchEventInfo info(status, m_touchStart, point);
    // A listener may remove itself (or another) while it is called.
    const auto listeners = m_touchListeners;
    for (ITouchEventListener* l : listeners) {
        // The loop runs over the copy, but the live list decides: a listener removed by an earlier
        // one is skipped, and one added during the call waits for the next event.
        if (std::find(m_touchListeners.begin(), m_touchListeners.end(), l) == m_touchListeners.end()) continue;
        switch (status) {
            case TOUCH_PRESSED: l->OnTouchPressed(*this, point, info); break;
            case TOUCH_LONG_PRESSED: l->OnTouchLongPressed(*this, point, info); break;
            case TOUCH_RELEASED: l->OnTouchReleased(*this, point, info); break;
            case TOUCH_MOVED: l->OnTouchMoved(*this, point, info); break;
            case TOUCH_DOUBLE_PRESSED: l->OnTouchDoublePressed(*this, point, info); break;
            case TOUCH_FOCUS_IN: l->OnTouchFocusIn(*this, point, info); break;
            case TOUCH_FOCUS_OUT: l->OnTouchFocusOut(*this, point, info); break;
        }
    }
}

void Control::DeliverKey(bool pressed, KeyCode keyCode) {
    // Same scheme as in DeliverTouch: iterate over a copy, check against the live list.
    const auto listeners = m_keyListeners;
    for (IKeyEventListener* l : listeners) {
        if (std::find(m_keyListeners.begin(), m_keyListeners.end(), l) == m_keyListeners.end()) continue;
        if (pressed)
            l->OnKeyPressed(*this, keyCode);
        else
            l->OnKeyReleased(*this, keyCode);
    }
}

const std::uint32_t* Control::GetSurfacePixels() const { return m_surface.empty() ? nullptr : m_surface.data(); }

void Control::ConstructSurface(const Rectangle& bounds) {
    assert(bounds.width > 0 && bounds.height > 0);
    m_bounds = bounds;
    // Widening before the multiplication keeps the product out of int arithmetic; a 400 x 240 form
    // gets 96000 pixels. Pointers to an earlier surface are invalid after this.
    m_surface.assign(std::size_t(bounds.width) * bounds.height, kOpaqueBlack);
    m_memory.Forget();
}

Container::~Container() {
    while (!m_children.empty()) {
        Control* child = m_children.back();
        // The child leaves the list before its OnTerminating runs, so it can no longer be found
        // there, yet its parent pointer stays valid until that call returns.
        m_children.pop_back();
        child->OnTerminating();
        child->m_pParent = nullptr;
        delete child;
    }
}

// The container will delete the control, so it must come from new. Once past the check it stays a
// child even if its OnInitializing fails; a refused control still belongs to the caller.
result Container::AddControl(const Control& control) {
    Control* child = const_cast<Control*>(&control);
    if (child == this || child->m_pParent) return E_INVALID_ARG;
    child->m_pParent = this;
    m_children.push_back(child);
    return child->OnInitializing();
}

// The caller's reference is dead after a successful return.
result Container::RemoveControl(const Control& control) {
    auto it = std::find(m_children.begin(), m_children.end(), &control);
    if (it == m_children.end()) return E_OBJ_NOT_FOUND;
    Control* child = *it;
    m_children.erase(it);
    child->OnTerminating();
    child->m_pParent = nullptr;
    delete child;
    return E_SUCCESS;
}

// Direct children are all checked before any grandchild, so a nearer match wins over a deeper one
// that was added earlier. Below that, each inner container is searched completely before the next.
Control* Container::GetControl(const Osp::Base::String& name, bool recursive) const {
    for (Control* c : m_children) {
        if (c->GetName() == name) return c;
    }
    if (!recursive) return nullptr;
    for (Control* c : m_children) {
        if (auto* inner = dynamic_cast<Container*>(c)) {
            if (Control* found = inner->GetControl(name, true)) return found;
        }
    }
    return nullptr;
}

bool Container::IsChild(const Control& control) const {
    return std::find(m_children.begin(), m_children.end(), &control) != m_children.end();
}

namespace Controls {

void Button::AddActionEventListener(const IActionEventListener& listener) { AddOnce(m_actionListeners, listener); }

void Button::DeliverAction() {
    // The copy keeps the loop valid if a listener adds another. Button has no way to remove one,
    // so there is no second check as in DeliverTouch.
    const auto listeners = m_actionListeners;
    for (IActionEventListener* l : listeners) l->OnActionPerformed(*this, m_actionId);
}

result Form::Construct(const Osp::Base::String& resourceName) {
    // The surface doubles as the mark of a finished Construct; a call refused for its name creates
    // none, so it can be repeated with the right one.
    if (GetSurfacePixels()) return E_INVALID_STATE;
    if (resourceName != Osp::Base::String(L"IDF_FORM1")) return E_INVALID_ARG;
    SetName(resourceName);
    ConstructSurface(Rectangle(0, 0, Osp::Graphics::SCREEN_WIDTH, Osp::Graphics::SCREEN_HEIGHT));
    return E_SUCCESS;
}

Frame::Frame() { SetName(Osp::Base::String(L"Frame")); }

// Only remembers the form; ownership stays with the child list, and no redraw is requested.
result Frame::SetCurrentForm(const Form& form) {
    if (!IsChild(form)) return E_INVALID_ARG;
    m_pCurrentForm = &form;
    return E_SUCCESS;
}

Form* Frame::GetCurrentForm() const {
    // RemoveControl does not reset m_pCurrentForm, so membership is checked on every call; a
    // removed form reads as none.
    if (!m_pCurrentForm || !IsChild(*m_pCurrentForm)) return nullptr;
    return const_cast<Form*>(m_pCurrentForm);
}

}  // namespace Controls
}  // namespace Ui

namespace Host {

void SetDisplay(IDisplay* display) { g_display = display; }

int DrawPendingControls() {
    std::vector<RedrawRequest> batch;
    // Swapping empties the queue first: a control that requests a redraw from its own Draw is
    // served on the next call, not in an endless loop here.
    batch.swap(PendingRedraws());
    // A Draw may call this function again; the inner call then puts the outer batch back, because
    // its own batch ends with it.
    std::vector<RedrawRequest>* outer = g_serving;
    g_serving = &batch;
    int drawn = 0;
    for (std::size_t i = 0; i < batch.size(); ++i) {
        Control* c = const_cast<Control*>(batch[i].control);
        if (!c) continue;
        c->Draw();
        // The entry is read again because the Draw may have led to the control's deletion, which
        // blanks it.
        if (batch[i].control && batch[i].show) c->Show();
        ++drawn;
    }
    g_serving = outer;
    return drawn;
}

bool HasPendingRedraw() { return !PendingRedraws().empty(); }

namespace {
bool g_inputLeftOut = false;
}  // namespace

void LeaveInputOutOfRecord() { g_inputLeftOut = true; }

// Reading resets the flag, so several LeaveInputOutOfRecord calls in a row yield a single true.
bool TakeInputLeftOut() {
    const bool was = g_inputLeftOut;
    g_inputLeftOut = false;
    return was;
}

}  // namespace Host
}  // namespace Osp
