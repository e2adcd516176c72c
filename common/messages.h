#pragma once
// Every window message, command and timer number of the system, declared once. Numbers are
// part of the protocols between the player, its libraries and its panels: never write a bare
// number in code, name it here with a one-line comment.

#include <cstdint>

namespace velmora::messages {

// Messages of the system layer. They keep the numbers desktop programs have always used, so
// that values stored or exchanged with companion programs stay meaningful.
enum System : unsigned {
    Null = 0x0000,
    Create = 0x0001, // a window was created
    Destroy = 0x0002, // a window is being destroyed
    Move = 0x0003, // lParam: x | y << 16
    Size = 0x0005, // lParam: width | height << 16
    Activate = 0x0006,
    Paint = 0x000F, // wParam: the drawing surface (platform/gui)
    Close = 0x0010,
    QueryEndSession = 0x0011, // the desktop session is ending; answer 1 to let it end
    Quit = 0x0012, // wParam: exit code; ends the message loop
    EndSession = 0x0016,
    ShowWindow = 0x0018, // wParam: 1 shown, 0 hidden
    CopyData = 0x004A, // lParam: CopyDataRecord*
    KeyDown = 0x0100, // wParam: virtual-key code
    KeyUp = 0x0101,
    Char = 0x0102,
    SystemKeyDown = 0x0104,
    HotKey = 0x0312, // a desktop-wide hot key: wParam its identifier; lParam modifiers | virtual key << 16
    Command = 0x0111, // wParam: command number (low 16 bits)
    SystemCommand = 0x0112,
    Timer = 0x0113, // wParam: timer id
    MouseMove = 0x0200, // lParam: x | y << 16 (client coordinates)
    LeftButtonDown = 0x0201,
    LeftButtonUp = 0x0202,
    LeftButtonDoubleClick = 0x0203,
    RightButtonDown = 0x0204,
    RightButtonUp = 0x0205,
    RightButtonDoubleClick = 0x0206,
    MouseWheel = 0x020A, // wParam high word: signed delta (120 per notch)
    DropFiles = 0x0233,
    MouseLeave = 0x02A3,
    User = 0x0400, // first number free for programs
};

// The record a CopyData message points to.
struct CopyDataRecord {
    unsigned long identifier;
    unsigned long size;
    void const* data;
};

// Playback engine -> its window.
enum Engine : unsigned {
    EngineEndOfPlay = 0x0403, // wParam 1: the channel stopped by itself
    EngineStreamOpened = 0x0404, // wParam: Success (playing) or the failure code; lParam: the PlayUrl's number
    EngineStreamText
    = 0x1279, // wParam: stream_text_marker; lParam: char const* (engine-owned, valid until its next post)
};

// The wParam of EngineStreamText, from the engine and from the player on to the play list; a
// receiver ignores the message with any other wParam.
inline constexpr std::intptr_t stream_text_marker = -100000;

// Lyric synchroniser -> the lyric document's owner window.
enum Lyrics : unsigned {
    LyricLineChanged
    = 3779, // wParam: index of the line that became current; lParam: LyricLine* (valid during the send)
};

// Plug-in panels: messages the player sends to panels and panels send to the player. The
// panel answers; a message for a panel that is not loaded answers 0.
enum Panel : unsigned {
    PanelSongQuery
    = 3055, // play list. wParam 0 current, 1 previous, 2 next; lParam: settings record; answer: song record or null
    PanelMarkPlaying = 3056, // play list. wParam: play-list index of the entry now playing
    PanelAddFile = 3057, // play list. wParam: "filexecutemode"; lParam: song record of a file opened from outside
    PanelLyricStatus
    = 3060, // play list. wParam: play-list index (-1: none); lParam: file path; show the entry's lyric status
    PanelStartUp = 3061, // play list. the staged start-up reached its last step
    PanelLyricsWritten = 3062, // play list. lParam: file path; lyrics were written into the file by hand
    PanelSongFailed = 3063, // play list. wParam: play-list index; lParam: path; the song could not be started
    PanelHttpLibrary = 3934, // play list. lParam: the HTTP library binding
    PanelRepeatMode = 6101, // play list. wParam: RepeatMode
    PanelShuffle = 6102, // play list. wParam: shuffle flag
    PanelPlayListMode = 7402, // play list. wParam: "playlistmode"
    PanelPlayListModeChanged = 7401, // play list. wParam: the new "playlistmode", chosen in the preferences
    PanelPlayListFont = 7404, // play list. lParam: settings record; its play-list font record changed
    PanelLyricStyleChanged = 4925, // every panel. lParam: settings record; the mini lyric style changed
    // The file commands 5001..5005, forwarded to the play list as the wParam of Command.
    PanelAddFiles = 6001, // play list (Command). add files (5001, key L)
    PanelAddFolder = 6002, // play list (Command). add a folder (5002, Ctrl+L)
    PanelAddAddress = 6003, // play list (Command). add a stream address (5003)
    PanelOpenList = 6004, // play list (Command). open a play-list file (5004, Ctrl+O)
    PanelSaveList = 6041, // play list (Command). save the play list (5005, Ctrl+S)
    PanelSongStarted = 3615, // media library. wParam 0 file, 3 stream, 1 a service search begins; lParam: path
    PanelLyricTextList = 3789, // media library. lParam: LyricTextList* (the panel frees it) or null for no lyrics
    PanelCurrentLine = 3790, // media library. wParam: index of the current lyric line
    PanelLibraryState = 4795, // media library. answer 2: busy (ask before changing songs)
    PanelLibraryEditedLyric = 4836, // media library. answer: the lyric text edited there
    PanelLibraryEditedPath = 4838, // media library. answer: the path of that lyric's song file
    PanelLeaveLibraryState = 4839, // media library. leave state 2 (the user agreed to change songs)
    PanelEqualizerValues = 3526, // equalizer. answer: pointer to ten slider values and the pre-amplifier value
    PanelSettingsChanged = 4935, // every panel. lParam: settings record
    PanelSkinChanged = 7801, // every panel. wParam: colour theme number; lParam: skin description
    PanelPlayerExiting = 4025, // every panel. the player is exiting; a panel answers later with PanelExitComplete
    PanelExitComplete = 4026, // panel -> main window. the panel has finished its exit
    PanelQueryEndSession = 3435, // each panel. may the desktop session end: answer 1 yes
    // What the play list asks of the main window (Command), the player's own command numbers.
    PanelAskPlay = 5102, // play list -> main window. play the current song (after the panel made it current)
    PanelAskStop = 5103, // play list -> main window. stop (a paused player would only resume on play)
    PanelAskShowPlayList = 5202, // play list -> main window. show or hide the play list (its close button)
    PanelOpenLyricSearch
    = 3796, // play list -> main window. lParam: SongRecord* of an entry (valid during the send); search its lyrics
    // The play list's own window (its timer is in the timer table).
    PlayListTagsRead = User + 0x0E01, // play list. its tag reader has results waiting
    // What the media library asks of the main window, beyond the lyric commands below.
    PanelLibraryLineChosen
    = User + 0x0E11, // media library -> main window. wParam: the lyric document line picked; seek to it
    // The media library's own window (its timer is in the timer table).
    LibraryScanProgress = User + 0x0E12, // media library. its scanner has progress or a result waiting
    LibraryFoldersChanged = User + 0x0E13, // media library. files under its folders appeared, changed or vanished
};

// Lyrics service replies delivered by the HTTP library to the requesting window.
enum Service : unsigned {
    SignatureLookupReply = 5195, // the song id found by the song signature
    WordTimedSearchReply = 5124, // word-timed lyrics searched by artist, title and length
    LineTimedSearchReply = 5125, // line-timed lyrics searched by artist and title
    WordTimedByIdReply = 5126, // word-timed lyrics of one song id
    LineTimedByIdReply = 5127, // line-timed lyrics of one song id
    SearchWindowArtistReply = 5026, // lyric search window: artists matching the typed name
    SearchWindowTitleReply = 5027, // lyric search window: titles of one artist
    SearchWindowLyricReply = 3795, // lyric search window: the lyrics of the opened song
    SearchWindowChosenLyric
    = 3797, // search window -> main window (posted). wParam: mode; lParam: ChosenLyric* (the receiver frees it)
    StartUpNotice = 4525, // -> main window. a start-up stage is done; the third sends the start-up ping
};

// Commands (the wParam of Command): buttons, menus, hot keys, tray, second instance.
enum CommandId : unsigned {
    CommandAddFiles = 5001, // file: add files to the play list (forwarded as PanelAddFiles)
    CommandAddFolder = 5002, // file: add a folder (PanelAddFolder)
    CommandAddAddress = 5003, // file: add a stream address (PanelAddAddress)
    CommandOpenList = 5004, // file: open a play-list file (PanelOpenList)
    CommandSaveList = 5005, // file: save the play list (PanelSaveList)
    CommandSkinMaker = 5007, // start the skin maker when it is installed
    CommandExit = 5008, // exit (ignored until ten seconds after start-up)
    CommandMinimize = 5009, // to the tray when "traymode" is on, else minimise
    CommandMiniMode = 5010, // switch to the mini window
    CommandEqualizerChanged = 5011, // the equalizer panel's values changed
    CommandNormalMode = 5012, // back from the mini window to the main window
    CommandPrevious = 5101, // previous song
    CommandPlay = 5102, // play (resumes when paused)
    CommandStop = 5103, // stop
    CommandNext = 5104, // next song
    CommandSeekBack = 5105, // 5 s back
    CommandSeekForward = 5106, // 5 s forward (the next song within the last 5 s)
    CommandRepeatOff = 5108, // repeat off; RepeatMode = command - CommandRepeatOff
    CommandRepeatAll = 5109, // repeat the play list
    CommandRepeatOne = 5110, // repeat the song
    CommandShuffle = 5111, // shuffle on/off
    CommandVolumeUp = 5112, // volume + 10, at most 254
    CommandVolumeDown = 5113, // volume - 10, at least 1
    CommandMute = 5114, // mute on/off
    CommandPause = 5115, // pause/resume
    CommandPlayPause = 5116, // pause while playing, else play (Space, the media key)
    CommandLyricSearch = 5117, // the lyric search window for the playing song
    CommandSyncPlus = 5118, // lyric timing + 200 ms
    CommandSyncMinus = 5119, // lyric timing - 200 ms
    CommandManualMarking = 5120, // write the media library's edited lyric into its song file
    CommandFetchLyrics = 5121, // fetch lyrics into a file; lParam: its path (char const*), 0: the playing song
    CommandDeleteLyrics = 5122, // delete the lyrics of a file; lParam: its path (char const*), 0: the playing song
    CommandCompanion = 5201, // the companion program (its window class "MarcatoneClass")
    CommandTogglePlayList = 5202, // show or hide the play-list panel
    CommandToggleEqualizer = 5203, // show or hide the equalizer panel
    CommandToggleLibrary = 5204, // show or hide the media-library panel
    CommandToggleMiniMode = 5205, // menu: the mini window on/off (5010 or 5012)
    CommandToggleDesktopLyric = 5206, // menu: the desktop lyric display on/off
    CommandToggleRemainingTime = 5207, // menu: the time display shows the remaining time ("timeshow")
    CommandMoreSkins = 5300, // the home program on its skins page (the skins page in the browser without it)
    CommandSkinInformation = 5301, // the skin information dialog
    CommandToggleNotification = 5303, // menu: song notifications on/off ("notifywnd")
    CommandToggleTrayMode = 5304, // menu: minimising hides to the tray on/off ("traymode")
    CommandToggleAlwaysOnTop = 5305, // menu: windows kept on top on/off ("alwaystop")
    CommandPreferences = 5306, // the preferences module
    CommandTogglePlayOnStart = 5308, // menu: play at once when started from the tray ("playonstart")
    CommandSkinFirst = 5310, // skins menu: the first listed skin package (5310 + n for the n-th)
    CommandSkinLast = 5400, // ... and the last there may be: 5401 is the next command taken
    CommandUserGuide = 5401, // web page: the user guide
    CommandBugBoard = 5402, // web page: the bug board
    CommandAbout = 5404, // the about box
    CommandMiniHome = 5405, // the home program on its start page
    CommandCompanyPage = 5602, // web page: company information
    CommandLanguageFirst = 5810, // language menu: the first installed language file (5810 + n)
    CommandLanguageLast = 5849, // ... and the last there may be
    CommandTrayLyric = 7201, // the lyric windows on/off ("traylyric"; the tray lyric bar's EXIT and Escape)
    CommandTrayToggle = 7202, // restore a hidden player, or hide a shown one to the tray
    CommandDesktopLyric = 7203, // the desktop lyric on/off ("showminilyric"; on also opens the lyric windows)
};

// Pop-up menus: the numbers of their title texts in the language file.
enum MenuTitle : unsigned {
    MenuRepeat = 5107, // the repeat modes (section "MMPLAY")
    MenuSkins = 5299, // the skin packages ("MMOPTION")
    MenuLanguage = 5302, // the installed language files ("MMOPTION")
    MenuContextPlayback = 5501, // the context menu's transport commands ("MMCONTEXT")
    MenuContextVolume = 5502, // the context menu's volume commands ("MMCONTEXT")
    MenuEnglishThemeNames = 5699, // "MMCOLORTHEME": not 0 takes the themes' "engname"
};

// The event notice (the portal's announcement shown in a popup).
enum Notice : unsigned {
    NoticeReply = 5224, // HTTP library -> main window: lParam: the notice query's reply record
    NoticeNeverShow = 5225, // notice popup -> main window: lParam: char const* event identifier (valid during the send)
    NoticePageReply = 5226, // HTTP library -> notice popup: lParam: the notice page's reply record
};

// The repeat mode: the "repeat" setting, the wParam of PanelRepeatMode, and the offset from
// CommandRepeatOff of the command that chooses it.
enum class RepeatMode : int {
    Off = 0,
    All = 1, // the play list starts again after its last song
    One = 2, // the player plays the song again without asking the play list
};

// A stored or received number as a mode: anything but 1 or 2 is Off.
constexpr RepeatMode repeat_mode_from(long long number)
{
    return number == 1 ? RepeatMode::All : number == 2 ? RepeatMode::One : RepeatMode::Off;
}

constexpr unsigned repeat_command(RepeatMode mode)
{
    return CommandRepeatOff + static_cast<unsigned>(mode);
}

// Window timer ids, each beside its period in milliseconds; code starts a timer with the period
// of this table. "Once": the handler kills the timer at its first tick.
#define VELMORA_ENUMERATE_TIMERS(X)                                                                                    \
    X(TimerPosition, 1200, 100) /* main window: position, time displays, lyric synchroniser */                         \
    X(TimerPublication, 1300, 20) /* main window: the shared song block's position tick */                             \
    X(TimerSpectrum, 1210, 100) /* main window: channel indicator and spectrum */                                      \
    X(TimerNotification, 1220, 500) /* main window, once: the song notification popup */                               \
    X(TimerStripTick, 1240, 200) /* a skinned window's info strip: one scroll step (plus the strip's id) */            \
    X(TimerStartUpMenus, 1215, 0) /* main window, once: first step of the staged start-up */                           \
    X(TimerStartUpPanels, 1212, 0) /* main window: one staged start-up step per tick */                                \
    X(TimerStartUpNotice, 1501, 1000) /* main window, once: the event-notice query */                                  \
    X(TimerStartUpFinished, 1218, 10000) /* main window, once: the exit command is accepted from now on */             \
    X(TimerStartSelected, 5478, 0) /* main window, once: start the song previous/next chose */                         \
    X(TimerPlaySelected, 5479, 0) /* main window, once: start the song play chose (stops the engine first) */          \
    X(TimerExitWait, 1230, 3000) /* main window, once: no panel confirmed the exit in time; the window goes anyway */  \
    X(TimerSessionEnd, 1231, 50) /* main window: the session ended while a message box was open; try again */          \
    X(TimerStartUpPing, 1217, 500) /* main window, once: the start-up statistics ping */                               \
    X(TimerTrayStartQuestion, 1232, 0) /* main window, once: a player started hidden asks whether to play */           \
    X(TimerTrayLyricCheck, 123, 1000) /* tray lyric bar: hide two seconds after the pointer left it */                 \
    X(TimerLyricWatch, 124, 200) /* tray lyric bar: feed the desktop lyric, call the bar back on hover */              \
    X(PlayListSaveTimer, 1, 2000) /* play list window, once: keep the list on disk a moment after it changed */        \
    X(LibraryRescanTimer, 2, 1000) /* media library window, once: re-scan a moment after files changed */

enum TimerId : unsigned {
#define VELMORA_TIMER_ENUMERATOR(name, id, period_ms) name = id,
    VELMORA_ENUMERATE_TIMERS(VELMORA_TIMER_ENUMERATOR)
#undef VELMORA_TIMER_ENUMERATOR
};

constexpr unsigned timer_period_ms(TimerId timer)
{
    switch (timer) {
#define VELMORA_TIMER_PERIOD(name, id, period_ms)                                                                      \
    case name:                                                                                                         \
        return period_ms;
        VELMORA_ENUMERATE_TIMERS(VELMORA_TIMER_PERIOD)
#undef VELMORA_TIMER_PERIOD
    }
    return 0;
}

// Single instance: a second process speaking to the first, through the instance channel
// (platform/core/instance_channel.h), which delivers these to the main window.
enum SingleInstance : unsigned {
    InstanceOpenFile = 0x1247, // wParam: char const* full path (valid during the send); open it
    InstanceQuery = 0x1248, // answer: the "hidemode" setting (non-zero: hidden in the tray)
    InstanceRaise = 0x124A, // show the owner window normally and bring the player to the front
    InstanceChannelRequest = 0x124B, // the channel's thread -> its own window: a request waits to be delivered
};

// Shared-memory publication and companion programs.
enum Publication : unsigned {
    CompanionPlayerEnded = 0x135F, // to the companion program's window ("MarcatoneClass"): the player is ending
};

// Skinned windows and controls.
enum Skin : unsigned {
    ColorThemeOriginal = 5700, // command: back to the skin's own colours (picks the skin again)
    ColorThemeMenu = 5701, // the colour-theme pop-up's title key
    ColorThemeUser = 5702, // command and theme number: the user theme (opens its dialog)
    ColorThemeFirstPredefined = 5703, // command and theme number of the first "wColorTheme.ini" theme
    ColorThemeLastPredefined = 5753, // ... and of the last one there may be
    SkinStripTick = 0x7E01, // a PeriodicTimer's thread -> its window: run one tick
};

// Updater: download worker -> progress dialog.
enum Updater : unsigned {
    UpdaterStartTimer = 10, // progress dialog timer: start the next download
    UpdaterDownloadSucceeded = User + 11, // the current file is in its temporary file
    UpdaterDownloadFailed = User + 12, // the current download failed or ran out of time
    UpdaterDownloadProgress = User + 13, // wParam: bytes received, lParam: total (0: unknown)
};

} // namespace velmora::messages
