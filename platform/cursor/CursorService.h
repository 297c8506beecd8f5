#pragma once

#include <Qt>
#include <QtGlobal>
#include <memory>

// The application-wide cursor as a replaceable platform service.
//
// Cursor codes are 16-bit signed values: 0 is the default cursor (no application-wide cursor,
// each widget shows its own), negative codes name the standard shapes.
using TCursor = qint16;

inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crNone = -1;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crCross = -3;
inline constexpr TCursor crIBeam = -4;
inline constexpr TCursor crSizeNESW = -6;
inline constexpr TCursor crSizeNS = -7;
inline constexpr TCursor crSizeNWSE = -8;
inline constexpr TCursor crSizeWE = -9;
inline constexpr TCursor crUpArrow = -10;
inline constexpr TCursor crHourGlass = -11;
inline constexpr TCursor crDrag = -12;
inline constexpr TCursor crNoDrop = -13;
inline constexpr TCursor crHSplit = -14;
inline constexpr TCursor crVSplit = -15;
inline constexpr TCursor crMultiDrag = -16;
inline constexpr TCursor crSQLWait = -17;
inline constexpr TCursor crNo = -18;
inline constexpr TCursor crAppStart = -19;
inline constexpr TCursor crHelp = -20;
inline constexpr TCursor crHandPoint = -21;
inline constexpr TCursor crSizeAll = -22;

// The Qt shape shown for a cursor code (the arrow for codes without a shape of their own).
Qt::CursorShape cursor_shape(TCursor cursor);

class IFMXCursorService {
public:
    virtual ~IFMXCursorService() = default;
    virtual void SetCursor(TCursor ACursor) = 0;
    virtual TCursor GetCursor() = 0;
};

// The toolkit's own service: one application-wide override cursor of QGuiApplication, pushed
// when a code other than crDefault is set and taken away again by crDefault. Inert while no
// GUI application object exists (before it is made and after it is gone).
class QtCursorService : public IFMXCursorService {
public:
    void SetCursor(TCursor ACursor) override;
    TCursor GetCursor() override;

private:
    const void* m_app = nullptr; // the application our override cursor was pushed on
    bool m_pushed = false;
    TCursor m_current = crDefault;
};

// The platform-service registry's cursor entry. Every request for the cursor service gets what
// is registered here; none when nothing is.
std::shared_ptr<IFMXCursorService> platform_cursor_service();
void register_cursor_service(std::shared_ptr<IFMXCursorService> service);
void unregister_cursor_service();
// Registers the toolkit's own service when a GUI application exists and no service was ever
// registered; done once at application start, before the program replaces it.
void register_toolkit_cursor_service();
