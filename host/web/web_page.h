#pragma once
// What the browser host asks of its page (host/web/ninefold_library.js).
extern "C" {
void ninefold_storage_mount(const char* dir);
int ninefold_storage_state();  // 0 loading, 1 ready, 2 no lasting storage
void ninefold_storage_persist(const char* path);
void ninefold_storage_persist_all();
void ninefold_page_notice(const char* kind);
void ninefold_open_page(const char* url);
void ninefold_analytics_event(const char* name);
void ninefold_page_started();
void ninefold_page_frame_drawn(int routed);
}
