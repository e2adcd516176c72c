#pragma once
/* The lyric display control: the desktop lyric the player hosts. The module is "TQS20.ocx" in
 * the system's protocols and TQS20.so in the program directory. Its whole interface is one C
 * dispatch call: the host makes a control, calls it by dispatch id with an array of values, and
 * answers the control's events (the play time) through one callback. docs/lyric-display-control.md
 * lists every id with its arguments.
 *
 *   TQSControl* TQSCreateControl(TQSEventHandler handler, void* context);
 *   int32_t     TQSInvoke(TQSControl*, int32_t dispatch_id, int32_t flags,
 *                         TQSValue const* arguments, int32_t count, TQSValue* result);
 *   void        TQSDestroyControl(TQSControl*);
 *
 * Threads: every call is made on the thread that runs the GUI (the player's main window
 * thread), and the control calls the event handler on that thread only, from its own frame
 * timer and never from inside TQSInvoke. Values passed by reference (texts, bytes) are read
 * during the call and never kept. */

/* A C header: C needs its typedefs, <stdint.h> and the value's union. */
/* NOLINTBEGIN(modernize-use-using,modernize-deprecated-headers,cppcoreguidelines-pro-type-union-access) */
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* What a value holds. */
enum TQSValueKind {
    TQSValueEmpty = 0, /* nothing (an event left unanswered, a text that was empty) */
    TQSValueNull = 1, /* a deliberate "none" */
    TQSValueShort = 2, /* integer, -32768..32767 */
    TQSValueLong = 3, /* integer */
    TQSValueBool = 4, /* integer 0 or 1 */
    TQSValueDouble = 5, /* real */
    TQSValueText = 6, /* NUL-terminated bytes of the active code page */
    TQSValueBytes = 7, /* bytes by reference: pointer and length */
    TQSValuePointer = 8, /* an opaque address */
};

typedef struct TQSValue {
    int32_t kind; /* TQSValueKind */
    int32_t length; /* bytes of a TQSValueBytes value */
    union {
        int32_t integer;
        double real;
        char const* text;
        void const* bytes;
        void* pointer;
    };
} TQSValue;

/* How an id is invoked. */
enum TQSInvokeFlags {
    TQSInvokeMethod = 1,
    TQSInvokePropertyPut = 2,
};

/* TQSInvoke's answer. */
enum TQSResult {
    TQSDone = 0,
    TQSUnknownId = -1, /* no method or property with that id */
    TQSBadArguments = -2, /* wrong number or kind of arguments */
    TQSBadToken = -3, /* a command token the control does not accept */
    TQSNoControl = -4, /* a null control */
};

/* Methods (TQSInvokeMethod). */
enum TQSDispatchId {
    TQSShowLyric = 6, /* () -> bool: the fed lyric is taken up; true when there is something to show */
    TQSHide = 7, /* () : the window hides */
    TQSFontFace = 9, /* (text) */
    TQSFontHeight = 10, /* (short): points */
    TQSUnsungFill = 12, /* (short R, short G, short B) -> short */
    TQSSungFill = 13, /* (R, G, B) -> short */
    TQSOpenInstance = 16, /* (pointer): the host program's module -> bool */
    TQSOpenResource = 17, /* (short 142) -> bool */
    TQSOpenFlag = 18, /* (short 1) -> short */
    TQSLineDistance = 19, /* (short): pixels between the two lines */
    TQSWindowMode = 20, /* (short mode, bytes token "SetOCXWndMode"); mode 126: a desktop window */
    TQSUnsungOutline = 21, /* (R, G, B) -> short */
    TQSSungOutline = 22, /* (R, G, B) -> short */
    TQSRefusesShow = 23, /* () -> bool: true when the control cannot show (no window) */
    TQSLyricData = 24, /* (bytes data, long length, short 0, short line count, bytes token "SetTQSData") -> bool */
    TQSLayout = 25, /* (short): 0 next line below the current one, 1 lines alternate between two rows */
    TQSSongTexts = 27, /* (artist, title, message): texts or empty; message null for a line-timed lyric */
    TQSArrangement = 28, /* (short): 250 lines start at the left edge, 251 they end at the right edge */
    TQSPlace = 100, /* (long x, long y, long width, long height): the window's screen rectangle */
    TQSShow = 101, /* (bool): show or hide the window */
    TQSShownLine = 102, /* () -> long: the index of the line shown as current, -1 for none */
    TQSSungShare = 103, /* () -> double: how much of the current line is sung, 0..1 */
    TQSDrawing = 104, /* () -> short: 0 no window, 1 translucent (a compositor runs), 2 shaped */
    TQSWindowTitle = 105, /* (text): the title the desktop knows the window by */
};

/* Properties (TQSInvokePropertyPut). */
enum TQSPropertyId {
    TQSFramePeriod = 1, /* (short): milliseconds at least between two frames */
};

/* Events the control raises through the host's handler. */
enum TQSEventId {
    /* arguments[0] is an empty value: the host sets it to a double, the play time in seconds
     * (with the user's sync nudge), or leaves it empty when there is no time. */
    TQSEventPlayTime = 1,
};

/* The values of the window mode and the arrangement the host passes. */
enum TQSModes {
    TQSDesktopWindowMode = 126,
    TQSArrangeLeft = 250,
    TQSArrangeRight = 251,
};

typedef struct TQSControl TQSControl;
typedef void (*TQSEventHandler)(void* context, int32_t event_id, TQSValue* arguments, int32_t count);

/* The command token of the methods that take one: the eleven capital letters below followed by
 * the command's name, every byte shifted left by two bits and kept to eight. The token is as
 * long as that text. Answers the token's length, or 0 when it does not fit the buffer. */
#define TQS_TOKEN_PREFIX "VELMORADESK"
#define TQS_TOKEN_CAPACITY 64

static inline int32_t TQSMakeCommandToken(char const* command, unsigned char* token, int32_t capacity)
{
    char const* prefix = TQS_TOKEN_PREFIX;
    int32_t length = 0;
    for (char const* part = prefix; *part; ++part) {
        if (length >= capacity)
            return 0;
        token[length++] = (unsigned char)((unsigned char)*part << 2);
    }
    for (char const* part = command; part && *part; ++part) {
        if (length >= capacity)
            return 0;
        token[length++] = (unsigned char)((unsigned char)*part << 2);
    }
    return length;
}

#ifdef __cplusplus
}
#endif
/* NOLINTEND(modernize-use-using,modernize-deprecated-headers,cppcoreguidelines-pro-type-union-access) */
