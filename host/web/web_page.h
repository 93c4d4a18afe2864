#pragma once
// What the browser host asks of its page (host/web/ninefold_library.js).
extern "C" {
void ninefold_storage_mount(const char* dir);
int ninefold_storage_state();  // 0 loading, 1 ready, 2 no lasting storage
void ninefold_storage_persist(const char* path);
void ninefold_storage_persist_all();
// The game has started (or could not): a tab that asked meanwhile to play here is answered.
void ninefold_storage_started();
void ninefold_page_notice(const char* kind);
void ninefold_open_page(const char* url);
void ninefold_analytics_event(const char* name);
// A leaderboard call (gameServicesSignIn, submitScore, showLeaderboard) for the deployment's web
// leaderboard, if it wired one; its arguments as the Java call has them (as text).
void ninefold_leaderboard_call(const char* method, const char* first, const char* second);
void ninefold_page_started();
void ninefold_page_frame_drawn(int stage);
// Whether the device is handheld (a touch screen as its main pointer): held on its side it shows
// the upright frame and asks to be turned.
int ninefold_page_handheld();
// The bar that asks to turn a device on its side upright: its width as a share of the window's
// (host::turnHintWidthShare), 0 to hide it.
void ninefold_page_turn_hint(double widthShare);
// The seed named by ?seed=N in the page's address; -1 for none (or one that is not a number).
double ninefold_page_seed();
// Whether the system asks for more contrast; the page then reports each change of the ask
// (ninefold_contrast_changed).
int ninefold_page_more_contrast();
// The text of ?game=CODE in the page's address, malloc'd (the caller frees it); null for none.
char* ninefold_page_game_code();
// Whether the page's address asks for today's game (?daily).
int ninefold_page_daily();
// The page's line about the game, outside the game's own screens (empty text hides it), with a
// button: "share" (shares `url`), "play" (opens the game itself) or none ("").
void ninefold_page_game_line(const char* text, const char* button, const char* url);
// Whether the deployment wired a web leaderboard into the page.
int ninefold_page_leaderboard_wired();
// The screen on show and its theme: the page keeps the screen awake in a game and colours its
// browser bar with the theme.
void ninefold_page_screen(const char* screen, int night);
// What a screen reader says of the screen (JSON: "say", the lines to announce, and "view", the
// text of the page's labelled parts; host/screen_reader_text.h).
void ninefold_page_speak(const char* json);
// Leaves the game the way a web page is left, once the stored files are written.
void ninefold_page_leave();
// The frame loop runs (1) or has stopped (0) until the page reports input (ninefold_wake).
void ninefold_page_looping(int looping);
// Fetches the site file `name` (beside the page) into `path` in the program's files; the page
// then calls ninefold_site_file_fetched(1) when it came, (0) when it cannot be had.
void ninefold_fetch_site_file(const char* name, const char* path);
// The same for an asset left out of the first data pack; the page answers with
// ninefold_late_asset_fetched.
void ninefold_fetch_late_asset(const char* name, const char* path);
}
