// SPDX-License-Identifier: Zlib
// OspUi.h: our stand-in for the phone framework's user-interface area
// (Osp::Ui): controls, containers, the frame, forms, buttons, and the touch,
// key and action listeners.
//
// Promises: everything runs on the UI thread. A container owns the controls
// added to it: adding one calls its OnInitializing at once, and the container
// calls OnTerminating and deletes it when it is removed or the container goes.
// A form built from a resource owns a 400 x 240 surface of 32-bit pixels
// (0xAARRGGBB, pitch = width); Draw clears it to black and calls OnDraw,
// which draws on it through GetCanvasN. A redraw request leads to exactly one
// Draw on the runner's next turn, however many requests came before it.
// Touches and keys reach only the listeners a control was given; the runner
// sends them to the frame's current form.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/OspBase.h"
#include "platform/OspGraphics.h"

namespace Osp {
namespace Ui {

using Osp::Base::result;

// The phone's hardware keys. The side keys are the volume keys; every other
// key the host passes on has a code of its own above them.
enum KeyCode {
    KEY_INVALID = 0,
    KEY_SIDE_UP = 1,    // volume up
    KEY_SIDE_DOWN = 2,  // volume down
    KEY_OK = 3,
    KEY_CLEAR = 4,
    KEY_CAMERA = 5,
    KEY_MAX
};

enum TouchStatus {
    TOUCH_PRESSED,
    TOUCH_LONG_PRESSED,
    TOUCH_RELEASED,
    TOUCH_MOVED,
    TOUCH_DOUBLE_PRESSED,
    TOUCH_FOCUS_IN,
    TOUCH_FOCUS_OUT,
};

// What the platform knows about one touch event besides its position.
class TouchEventInfo {
public:
    TouchEventInfo(TouchStatus status, const Osp::Graphics::Point& start, const Osp::Graphics::Point& current)
        : m_status(status), m_start(start), m_current(current) {}
    TouchStatus GetTouchStatus() const { return m_status; }
    // Where the touch went down, and where it is now (control coordinates).
    Osp::Graphics::Point GetStartPosition() const { return m_start; }
    Osp::Graphics::Point GetCurrentPosition() const { return m_current; }

private:
    TouchStatus m_status;
    Osp::Graphics::Point m_start;
    Osp::Graphics::Point m_current;
};

class Control;

class IActionEventListener {
public:
    virtual ~IActionEventListener() = default;
    virtual void OnActionPerformed(const Control& source, int actionId) = 0;
};

// Positions are in the source control's coordinates (for a full-screen form,
// screen pixels). The event data lives only for the call.
class ITouchEventListener {
public:
    virtual ~ITouchEventListener() = default;
    virtual void OnTouchPressed(const Control& source, const Osp::Graphics::Point& currentPosition,
                                const TouchEventInfo& touchInfo) = 0;
    virtual void OnTouchLongPressed(const Control& source, const Osp::Graphics::Point& currentPosition,
                                    const TouchEventInfo& touchInfo) = 0;
    virtual void OnTouchReleased(const Control& source, const Osp::Graphics::Point& currentPosition,
                                 const TouchEventInfo& touchInfo) = 0;
    virtual void OnTouchMoved(const Control& source, const Osp::Graphics::Point& currentPosition,
                              const TouchEventInfo& touchInfo) = 0;
    virtual void OnTouchDoublePressed(const Control& source, const Osp::Graphics::Point& currentPosition,
                                      const TouchEventInfo& touchInfo) = 0;
    virtual void OnTouchFocusIn(const Control& source, const Osp::Graphics::Point& currentPosition,
                                const TouchEventInfo& touchInfo) = 0;
    virtual void OnTouchFocusOut(const Control& source, const Osp::Graphics::Point& currentPosition,
                                 const TouchEventInfo& touchInfo) = 0;
};

class IKeyEventListener {
public:
    virtual ~IKeyEventListener() = default;
    virtual void OnKeyPressed(const Control& source, KeyCode keyCode) = 0;
    virtual void OnKeyReleased(const Control& source, KeyCode keyCode) = 0;
    virtual void OnKeyLongPressed(const Control& source, KeyCode keyCode) = 0;
};

class Container;

class Control : public Osp::Base::Object {
public:
    Control() = default;
    ~Control() override;  // withdraws a pending redraw request
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    // Clears the surface (if any) to black, then calls OnDraw.
    result Draw();
    // Puts the picture on the screen; only the frame's current form has one to show.
    result Show();
    // Asks for one Draw, followed by a Show when show is set, on the runner's
    // next turn; requests before it is served merge into one.
    void RequestRedraw(bool show = true) const;
    // A new canvas over the surface, which the caller deletes; null for a
    // control without a surface (a form before its Construct succeeded).
    Osp::Graphics::Canvas* GetCanvasN() const;

    // The listener must outlive the control or be removed first; adding one
    // twice registers it once.
    void AddTouchEventListener(const ITouchEventListener& listener);
    void RemoveTouchEventListener(const ITouchEventListener& listener);
    void AddKeyEventListener(const IKeyEventListener& listener);
    void RemoveKeyEventListener(const IKeyEventListener& listener);

    Osp::Graphics::Rectangle GetBounds() const { return m_bounds; }
    const Osp::Base::String& GetName() const { return m_name; }
    void SetName(const Osp::Base::String& name) { m_name = name; }
    Container* GetParent() const { return m_pParent; }

    // Called by the container that takes the control, by the container that
    // lets it go, and by Draw. The defaults do nothing and succeed.
    virtual result OnInitializing();
    virtual result OnTerminating();
    virtual result OnDraw();

    // Host side: hand an event to this control's listeners, in the order they
    // were added. A touch's start position is the point of its last press.
    void DeliverTouch(TouchStatus status, const Osp::Graphics::Point& point);
    void DeliverKey(bool pressed, KeyCode keyCode);
    // Host side: the surface, null when there is none; pitch = bounds width.
    const std::uint32_t* GetSurfacePixels() const;

protected:
    // Sets the bounds and gives the control an opaque black surface of that size.
    void ConstructSurface(const Osp::Graphics::Rectangle& bounds);

private:
    friend class Container;
    Osp::Graphics::Rectangle m_bounds;
    Osp::Base::String m_name;
    Container* m_pParent = nullptr;
    std::vector<std::uint32_t> m_surface;
    // Its clear is owed from the start of Draw until a canvas (or Draw
    // itself) has done it; and what the canvases drew over the last ground.
    mutable Osp::Graphics::SurfaceMemory m_memory;
    std::vector<ITouchEventListener*> m_touchListeners;
    std::vector<IKeyEventListener*> m_keyListeners;
    Osp::Graphics::Point m_touchStart;
};

class Container : public Control {
public:
    Container() = default;
    // Ends and deletes every control still in it, last added first.
    ~Container() override;

    // Takes ownership and calls the control's OnInitializing; its result
    // becomes this result. E_INVALID_ARG for a control that already has a
    // parent (or is this container).
    result AddControl(const Control& control);
    // Calls the control's OnTerminating, then deletes it. E_OBJ_NOT_FOUND
    // when it is not a child of this container.
    result RemoveControl(const Control& control);
    // The first child with that name, searching grandchildren too when
    // recursive; null when there is none. The container keeps ownership.
    Control* GetControl(const Osp::Base::String& name, bool recursive = false) const;
    int GetControlCount() const { return static_cast<int>(m_children.size()); }

protected:
    bool IsChild(const Control& control) const;

private:
    std::vector<Control*> m_children;
};

namespace Controls {

class Button : public Control {
public:
    Button() = default;
    ~Button() override = default;
    void SetActionId(int actionId) { m_actionId = actionId; }
    int GetActionId() const { return m_actionId; }
    void AddActionEventListener(const IActionEventListener& listener);
    // Host side: a completed press on the button.
    void DeliverAction();

private:
    int m_actionId = -1;
    std::vector<IActionEventListener*> m_actionListeners;
};

class Form : public Container {
public:
    Form() = default;
    ~Form() override = default;
    // Builds the form from a resource. Known: "IDF_FORM1", a full-screen
    // 400 x 240 form with no child controls. E_INVALID_ARG for any other
    // name, leaving the form without a surface; E_INVALID_STATE when called twice.
    result Construct(const Osp::Base::String& resourceName);
};

class Frame : public Container {
public:
    Frame();  // the 400 x 240 screen
    ~Frame() override = default;
    // The form must already be a child of the frame (E_INVALID_ARG otherwise).
    result SetCurrentForm(const Form& form);
    // Null until a form is set, and again once that form is removed.
    Form* GetCurrentForm() const;

private:
    const Form* m_pCurrentForm = nullptr;
};

}  // namespace Controls
}  // namespace Ui

}  // namespace Osp
