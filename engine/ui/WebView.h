#pragma once

#include <string>
#include <vector>

#include "engine/2d/Node.h"

namespace engine {

// A web page area known by its state: loads are recorded, nothing is shown.
class WebView : public Node {
public:
    static WebView* create();
    bool init() override;

    void loadURL(const std::string& url);
    // The last URL asked for, empty before any load.
    const std::string& getURL() const { return _url; }
    int getLoadCount() const { return static_cast<int>(_urls.size()); }
    const std::vector<std::string>& getLoadedURLs() const { return _urls; }

    void setScalesPageToFit(bool on) { _scalesPageToFit = on; }
    bool isScalesPageToFit() const { return _scalesPageToFit; }

    // Every load of every web view, in order, for tests.
    static const std::vector<std::string>& getLoadRecord();
    static void resetLoadRecord();

    const char* typeName() const override { return "WebView"; }

    WebView();

private:
    std::string _url;
    std::vector<std::string> _urls;
    bool _scalesPageToFit = false;
};

}  // namespace engine
