/*
 * Writes the files packed in a fuzz input to a temporary folder and opens the last IFO file or
 * play list with both demultiplexer families in turn. The content supplies the files, and the
 * choices after it supply the settings. Each instance is exercised only when its open returns 0,
 * and is freed either way.
 */
#include "fuzz/targets/rig.h"
#include "fuzz/targets/targets.h"
#include "tests/support/temp_folder.h"

namespace fuzz {
namespace {

/// Undoes test::keep_folder_as_seed. Gives the last IFO file or play list.
std::string unpack(common::Bytes packed, const test::TempFolder& folder) {
    std::string opened;
    common::ByteCursor cursor(packed);
    for (int count = 0; count < 6 && cursor.left() > 0; ++count) {
        // A record is a one-byte name length, the name, a three-byte content length and the
        // content. The name is cut to 32 bytes only after the cursor has taken all of it.
        const common::Bytes raw_name = common::take(cursor.bytes(cursor.u8()), 32);
        const common::Bytes content = cursor.bytes(cursor.u24());
        std::string name;
        // Separators are dropped and a dot cannot come first, so the file stays in the folder:
        // "../A.IFO" becomes "A.IFO".
        for (const uint8_t character : raw_name)
            if (std::isalnum(character) ||
                (!name.empty() && (character == '_' || character == '.' || character == ';')))
                name += static_cast<char>(character);
        // The content has been read by now, so the next record still starts in the right place.
        if (name.empty()) continue;
        const std::filesystem::path path = folder.write(name, std::string(content.begin(), content.end()));
        if (name.ends_with(".IFO") || name.ends_with(".mzl")) opened = path.string();
    }
    return opened;
}

}  // namespace

void open_folder(common::Bytes input) {
    Script script(input);
    const test::TempFolder folder;
    const std::string name = unpack(script.content, folder);
    const std::u16string wide(name.begin(), name.end());
    const auto* wide_name = script.flag() ? reinterpret_cast<const uint16_t*>(wide.c_str()) : nullptr;

    const mp2dmux_settings settings = choose_demuxer_settings(script);
    mp2dmux_instance_t* demuxer = mp2DemuxNew(&kCallbacks, nullptr, &settings);
    if ((wide_name ? mp2DemuxOpenW(demuxer, nullptr, wide_name) : mp2DemuxOpen(demuxer, nullptr, name.c_str())) == 0)
        exercise(script, demuxer);
    mp2DemuxFree(demuxer);

    const int32_t choice = script.byte();
    // A choice of 27 gives title 3, language unit 1 and angle 1.
    const mpgdmux_settings title{.ifo_as_menu = settings.ifo_as_menu,
                                 .dvd_title = choice % 4,
                                 .dvd_language_unit = choice / 4 % 4 - 1,
                                 .dvd_angle = choice / 16 % 4};
    mpgdmux_instance_t* splitter = mpegDemuxNew(&kCallbacks, nullptr, &title);
    if ((wide_name ? mpegDemuxOpenW(splitter, nullptr, wide_name) : mpegDemuxOpen(splitter, nullptr, name.c_str())) ==
        0)
        exercise(script, splitter);
    mpegDemuxFree(splitter);
}

}  // namespace fuzz
