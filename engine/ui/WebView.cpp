/*
 * Records and logs each requested URL, an empty one included, both in the view itself and in one
 * list shared by all views.
 */
#include "engine/ui/WebView.h"

#include "engine/base/Log.h"

namespace engine {

namespace {
std::vector<std::string>& loadRecord() {
    static std::vector<std::string> record;
    return record;
}
}  // namespace

WebView::WebView() { _anchorPoint = Vec2(0.5f, 0.5f); }

WebView* WebView::create() { return createAndInit<WebView>(); }

bool WebView::init() { return Node::init(); }

void WebView::loadURL(const std::string& url) {
    if (url.empty()) logWarning("WebView: load of an empty URL");
    _url = url;
    _urls.push_back(url);
    loadRecord().push_back(url);
    logInfo("WebView: load %s", url.c_str());
}

const std::vector<std::string>& WebView::getLoadRecord() { return loadRecord(); }

// Empties only the shared list; each view keeps its own URLs and load count.
void WebView::resetLoadRecord() { loadRecord().clear(); }

}  // namespace engine
