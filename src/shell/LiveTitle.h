#pragma once

#include <cstdint>
#include <vector>

// What the native bridge calls on the title screen while it is live (the data
// manager holds it then). The title matches each answer to its own transfer.
class LiveTitle {
public:
    // The host's sign-in result.
    virtual void refreshSignBtn() = 0;
    // The host finished storing the file sent last.
    virtual void cloudSaveComplete() = 0;
    // The host's copy of file fileIndex; null stands for the host's null
    // array. The bytes are the caller's for the length of the call.
    virtual void cloudDataLoad(const std::vector<uint8_t>* bytes, int fileIndex) = 0;

protected:
    ~LiveTitle() = default;
};
