#pragma once
// The gateway's frames for a device's PDOs: what the device transmits the
// gateway receives (the receive list), what it receives the gateway sends.
#include "canopen/device_pdos.h"
#include "gateway/frame_merge.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gw {

// The characters a Mnemonic cell shows in full.
inline constexpr std::size_t kMnemonicChars = 40;

struct PdoFrameOptions {
    bool swap = false; // each 2, 3 or 4 byte object on a byte boundary a swap group
    bool all = false;  // PDOs that are not valid too
};

struct DeviceFrames {
    std::vector<NewFrame> receive;  // from the transmit PDOs
    std::vector<NewFrame> send;     // from the receive PDOs
    std::vector<std::string> notes; // PDOs left out, and why
    bool refused = false;           // a PDO could not become a frame
};

DeviceFrames FramesOfPdos(const DevicePdos& pdos, const PdoFrameOptions& options);

// The swap groups that put each object of 2, 3 or 4 bytes that starts on a
// byte boundary into the other byte order; neighbouring objects stay apart.
std::uint8_t ByteOrderSwapMask(const std::vector<MappedObject>& objects);

// The objects' names for a Mnemonic cell: a name that begins with the words
// of the one before it gives only what differs ("Analogue input 1, 2, 3"),
// and a text too long for the cell ends in "…". Text that is not UTF-8 is
// taken as Latin-1, as older data sheets are written; control characters
// become blanks.
std::string PdoMnemonic(const std::vector<MappedObject>& objects);

} // namespace gw
