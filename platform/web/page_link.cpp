// The backend's controls that only pass a request on to the page.
#include "platform/web/internal.h"
#include "platform/web/web.h"

namespace bonko {

bool web::PersistFile(const std::string& path) {
    return bonko_web_persist(path.c_str()) != 0;
}

void web::KeepScreenAwake(bool on) {
    static int told = -1;
    if (int(on) == told) return;
    told = int(on);
    bonko_web_keep_awake(told);
}

void web::ProgramEnded(int code) {
    bonko_web_ended(code);
}

}  // namespace bonko
