/*
 * Drives the splitter's reading loops over program and system streams, raw PES, elementary audio,
 * VOB, transport streams and PVA. A test builds a small file in memory, attaches sinks to its
 * streams, pushes or pulls to the end and compares the sizes, bytes, times and positions that the
 * sinks collected. Several files put damaged or foreign data between good packets, to show where
 * reading takes up again. Payload bytes of 0xEE mark data that must not come out.
 */
#include "tests/api/splitter/rig.h"
#include "tests/support/audio_writer.h"

namespace test::splitter {
namespace {

Data sub_header(const Unit& unit) {
    return {unit.payload.header_bytes, unit.payload.header_bytes + unit.payload.header_count};
}

// Works on its own copy, so one packet can serve several cases. `at` must lie within the data.
Data with_byte(Data data, size_t at, uint8_t value) {
    data[at] = value;
    return data;
}

TEST(SplitProgramStream, DescribesEachPayload) {
    // The largest 33-bit time stamp; its product with 300 needs more than 32 bits and must come
    // out in full.
    constexpr int64_t kLatest = (int64_t{1} << 33) - 1;
    const Data start = join({mpeg2_pack(5), system_packet(0xBB, pattern(6))});
    Sink video;
    Rig rig(join({start, mpeg2_pack(7, 3), pes(0xE0, pattern(2000), {.pts = kLatest}), pes(0xE0, {1})}));
    rig.attach({&video});
    // The push returns the position after the payload: a pack header of 14 bytes with 3 of
    // stuffing, a PES header of 9 + 5 bytes, and 2000 bytes of data.
    EXPECT_EQ(mpegDemuxPush(rig.instance, 1), std::ssize(start) + 17 + 14 + 2000);
    EXPECT_EQ(rig.push_all(), 0);

    ASSERT_THAT(video.sizes(), ElementsAre(2000, 1));
    const Unit &first = video.units[0], &last = video.units[1];
    EXPECT_TRUE(first.payload.data == nullptr);
    // The packet's position takes in the pack header before it, whose clock of 7 becomes 7 * 300 =
    // 2100. The second packet has no pack header of its own and so reports no clock.
    EXPECT_EQ(+first.payload.packet_position, std::ssize(start));
    EXPECT_EQ(+first.payload.unit_position, std::ssize(start) + 17 + 14);
    EXPECT_EQ(+first.timing.start_time, kLatest * 300);
    EXPECT_EQ(std::tuple(+first.timing.start_valid, +first.timing.clock_valid, +first.timing.clock),
              std::tuple(1, 1, 2100));
    EXPECT_EQ(std::tuple(+last.payload.pts, +last.timing.start_valid, +last.timing.clock_valid), std::tuple(-1, 0, 0));
}

TEST(SplitProgramStream, PassesOverWhatIsNoPayload) {
    // Bytes 4 and 5 of a PES packet are its length, byte 6 begins with the marker bits, and byte 8
    // is the length of the optional header, of which a time stamp takes 5. This packet has 9 + 5 +
    // 20 = 34 bytes.
    const Data stamped = pes(0xE0, pattern(20), {.pts = 1});
    const std::vector<Data> cases = {
        pattern(300),
        pes(0xE0, {}),
        pes(0xE0, pattern(20), {.unbounded = true}),
        with_byte(stamped, 8, 4),                      // A header too short for its time stamp.
        with_byte(stamped, 8, 200),                    // A header longer than its packet.
        with_byte(with_byte(stamped, 6, 0), 5, 0xFF),  // No marker, so the length means nothing.
        system_packet(0xBE, pes(0xE0, pattern(20))),
    };
    for (const Data& between : cases) {
        Sink video;
        // Following the length of 255 in the sixth case would run into the 300-byte packet. The
        // padding packet, in contrast, has to be skipped by its length, or the packet inside it
        // would come out. The last packet breaks off and is not delivered.
        Rig rig(join({mpeg2_pack(), pes(0xE0, {1}), between, pes(0xE0, pattern(300)), slice(stamped, 0, 20)}));
        EXPECT_EQ(rig.attach({&video}).push_all(), 0);
        EXPECT_THAT(video.sizes(), ElementsAre(1, 300)) << &between - cases.data();
    }
}

TEST(SplitSystemStream, FailsAtACorruptHeaderUntilASeek) {
    const Data good = join({mpeg1_pack(), mpeg1_packet(0xC0, pattern(50), {.pts = 9, .stuffing = 16})});
    Sink audio;
    Rig rig(join({good, system_packet(0xC0, {0x40, 0, 0x40, 0, 0x0F}), good}));
    EXPECT_EQ(rig.attach({&audio}).push_all(), -1);
    EXPECT_EQ(rig.push_all(), -1);
    // One byte into the corrupt packet its start code is out of sight, so reading finds the next
    // good packet. Without a seek the failure lasts, and a second push_all returns -1 again.
    EXPECT_EQ(mpegDemuxSeek(rig.instance, 1, std::ssize(good) + 1), 0);
    EXPECT_EQ(rig.push_all(), 0);
    EXPECT_THAT(audio.times(), ElementsAre(9, 9));
}

TEST(SplitRawPes, CutsPacketsOfLengthZeroAtTheirOwnStartCode) {
    const Data first = join({start_code(0xB3), pattern(96)});
    const Data file =
        join({pes(0xE0, first, {.pts = 1, .unbounded = true}), pes(0xE0, {7}, {.pts = 2, .unbounded = true})});
    // In pieces of at most 60 bytes, the payload of 4 + 96 comes as 60 and 40. The start code 0xB3
    // inside it must not end it; the 0xE0 of the next packet does. The time goes with the first
    // piece alone.
    Sink video(60);
    EXPECT_EQ(Rig(file).attach({&video}).push_all(), 0);
    EXPECT_THAT(video.sizes(), ElementsAre(60, 40, 1));
    EXPECT_THAT(video.times(), ElementsAre(1, 2));
    // 14 bytes of header and 100 of payload come before the second packet.
    EXPECT_EQ(+video.units[2].payload.packet_position, 114);

    // A negative push value asks for an empty record in place of the bytes.
    Sink described(-1);
    EXPECT_EQ(Rig(file).attach({&described}).push_all(), 0);
    EXPECT_THAT(described.sizes(), ElementsAre(0, 0));
    EXPECT_THAT(described.times(), ElementsAre(1, 2));
    EXPECT_EQ(std::tuple(+described.units[1].payload.packet_position, +described.units[1].payload.unit_position),
              std::tuple(114, 114 + 14));

    Rig without_output(file);
    const mpgdmux_stream_settings choice{};
    // A stream without an output is refused, and the parser, left with no stream, still reads to
    // the end.
    EXPECT_EQ(mpegDemuxAddStream(without_output.attach({}).instance, 1, &choice), 1);
    EXPECT_EQ(without_output.said(), "Invalid output bufstream field");
    EXPECT_EQ(without_output.push_all(), 0);
}

TEST(SplitElementary, LeavesOutTheBytesBetweenAc3Frames) {
    // The frame is tried in both byte orders, and comes out in the order it has in the file.
    for (const Data& frame : {ac3_frame(), swap_byte_pairs(ac3_frame())}) {
        Sink audio;
        Rig rig(repeat(join({pattern(16), frame}), 3));
        EXPECT_EQ(rig.attach({&audio}).push_all(), 0);
        EXPECT_EQ(+rig.file_info().flags, KV_FILE_AC3_PREFIXED);
        EXPECT_EQ(audio.joined(), repeat(frame, 3));
        // With frames of 128 bytes, the second one starts at 16 + 128 + 16 = 160.
        EXPECT_EQ(+audio.units.at(1).payload.packet_position, 160);
    }
}

/// The streams are PCI, DSI, AC-3, LPCM and a subpicture.
Data vob_unit() {
    return join({mpeg2_pack(), nav_packets({1}, {2}), dvd_audio_pes(0x80, pattern(10)),
                 dvd_audio_pes(0xA0, join({{0, 1, 0x80}, pattern(20)}), {}, 4), pes(0xBD, {0x20, 5, 6})});
}

TEST(SplitVob, ReportsSubstreamHeadersApartAndRemovesOneSubstreamAlone) {
    Sink pci, dsi, ac3, lpcm, subpicture;
    Rig rig(repeat(vob_unit(), 2));
    rig.attach({&pci, &dsi, &ac3, &lpcm, &subpicture});
    // This one push already delivers the first PCI and AC-3 packets. Both are then removed, as
    // streams 0 and 2, so they appear once below and the others twice.
    EXPECT_GT(mpegDemuxPush(rig.instance, 1), 0);
    for (const mpgdmux_stream_settings choice : {mpgdmux_stream_settings{0, 0}, {0, 2}})
        EXPECT_EQ(mpegDemuxRemoveStream(rig.instance, 1, &choice), 0);
    EXPECT_EQ(rig.push_all(), 0);

    EXPECT_THAT(pci.sizes(), ElementsAre(979));
    EXPECT_THAT(dsi.sizes(), ElementsAre(1017, 1017));
    ASSERT_THAT(ac3.sizes(), ElementsAre(10));
    ASSERT_THAT(lpcm.sizes(), ElementsAre(20, 20));
    ASSERT_THAT(subpicture.sizes(), ElementsAre(2, 2));
    // The substream's id byte opens each header. AC-3 has 3 more bytes, LPCM another 3 after
    // those, and the subpicture has the id alone, so its 3 bytes leave 2 of data.
    EXPECT_EQ(sub_header(ac3.units[0]), from_hex("80 01 0001"));
    EXPECT_EQ(sub_header(lpcm.units[0]), from_hex("A0 01 0004 000180"));
    EXPECT_EQ(sub_header(subpicture.units[0]), Data{0x20});
    EXPECT_EQ(+ac3.units[0].payload.flags, 0x1U);
    EXPECT_EQ(+lpcm.units[0].payload.flags, 0x10003U);
    // Navigation packets have no clock, and leave the pack's to the packet after them.
    EXPECT_EQ(+pci.units[0].timing.clock_valid, 0);
    EXPECT_EQ(+dsi.units[0].timing.clock_valid, 0);
    EXPECT_EQ(+ac3.units[0].timing.clock_valid, 1);
}

TEST(SplitVob, CallsBackForNavigationPacketsAndLendsThem) {
    Rig rig(repeat(vob_unit(), 2));
    ASSERT_TRUE(rig.open());
    std::vector<int> calls;
    // Packs the first byte and the length into one number: 1 * 10000 + 979 for PCI and 2 * 10000 +
    // 1017 for DSI. It captures nothing, so that it converts to a plain function pointer, and gets
    // the list through `nav_context`.
    const auto note = [](void* list, const uint8_t* bytes, int32_t length) {
        static_cast<std::vector<int>*>(list)->push_back(bytes[0] * 10000 + length);
    };
    Sink dsi(0);
    // Only the DSI, stream 1, is added, yet the PCI callback is called too.
    rig.add(rig.new_parser({.pci_callback = note, .dsi_callback = note, .nav_context = &calls}), 1, dsi);
    while (dsi.pull()) {
    }
    EXPECT_THAT(calls, ElementsAre(10979, 21017, 10979, 21017));
    EXPECT_THAT(dsi.sizes(), ElementsAre(1017, 1017));
}

TEST(SplitTransportStream, FollowsTheContinuityCounter) {
    TsWriter ts = transport({{2, kVideoPid}});
    ts.packet(kVideoPid, {1});
    ts.packet(kVideoPid, pes(0xE0, {2}, {.pts = 5, .unbounded = true}), {.unit_start = true, .pcr = 1234});
    // Stepping the counter back makes the second {3} a duplicate, which is dropped. The packet
    // without payload does not disturb the count, so {4} still follows on.
    ts.packet(kVideoPid, {3}).lose(kVideoPid, -1).packet(kVideoPid, {3}).packet(kVideoPid, {}).packet(kVideoPid, {4});
    // After a gap in the counter, data is dropped until the next unit starts. The 50 stray bytes
    // further on do not keep the last unit from being found.
    ts.lose(kVideoPid).packet(kVideoPid, {0xEE}).packet(kVideoPid, {0xEE});
    ts.unit(kVideoPid, pes(0xE0, {5})).lose(kVideoPid).packet(kVideoPid, {0xEE}).raw(pattern(50));
    ts.unit(kVideoPid, pes(0xE0, {6}));
    Sink video;
    EXPECT_EQ(Rig(ts.data()).attach({&video}).push_all(), 0);
    ASSERT_THAT(video.joined(), ElementsAre(1, 2, 3, 4, 5, 6));
    // Six table packets and {1} come first, so this is packet 7, and its single payload byte is
    // the last one in it, at 8 * 188 - 1.
    const Unit& start = video.units[1];
    EXPECT_EQ(std::tuple(+start.payload.packet_position, +start.payload.unit_position, +start.timing.clock),
              std::tuple(7 * 188, 8 * 188 - 1, 1234));
}

TEST(SplitTransportStream, KeepsEachPidsPacketsApart) {
    // The header takes 9 + 5 + 200 = 214 bytes. The cuts below fall within its fixed part at 5, in
    // the stuffing at 100 and exactly at its end at 214, so its state has to last from packet to
    // packet.
    const Data video_pes = pes(0xE0, pattern(300), {.pts = 3, .stuffing = 200});
    const Data private_pes = system_packet(0xBF, pattern(250, 1));
    TsWriter ts = transport({{2, kVideoPid}, {6, kAudioPid}});
    ts.packet(kVideoPid, slice(video_pes, 0, 5), {.unit_start = true});
    ts.packet(kAudioPid, slice(private_pes, 0, 184), {.unit_start = true});
    ts.packet(kVideoPid, slice(video_pes, 5, 100)).packet(kVideoPid, slice(video_pes, 100, 214));
    // The private packet has 6 + 250 = 256 bytes, which leaves 72 after the first 184. The padding
    // packet yields nothing.
    ts.packet(kAudioPid, slice(private_pes, 184)).unit(kAudioPid, system_packet(0xBE, pattern(400)));
    ts.packet(kVideoPid, slice(video_pes, 214, 390)).packet(kVideoPid, slice(video_pes, 390));
    // Two PES packets share one unit, and both must keep their times.
    ts.unit(kAudioPid, join({pes(0xBD, {1}, {.pts = 4}), pes(0xBD, {2}, {.pts = 5})}));
    Sink video, data;
    EXPECT_EQ(Rig(ts.data()).attach({&video, &data}).push_all(), 0);
    EXPECT_EQ(video.joined(), pattern(300));
    EXPECT_THAT(video.times(), ElementsAre(3));
    EXPECT_EQ(data.joined(), join({pattern(250, 1), {1, 2}}));
    EXPECT_THAT(data.times(), ElementsAre(4, 5));
}

TEST(SplitTransportStream, SkipsPacketsWhoseLengthsDoNotFit) {
    const auto packet = [](const Data& payload) { return TsWriter().unit(kVideoPid, payload).data(); };
    const Data stamped = pes(0xE0, pattern(20), {.pts = 1});
    // An adaptation field of 184 bytes exceeds the 183 that follow its length byte, a PES header
    // of 255 outruns its packet, and one of 4 is too short for a time stamp. The good packet after
    // these claims far more payload than it has, and its byte is still delivered.
    for (const Data& bad :
         {with_byte(packet(stamped), 4, 184), packet(with_byte(stamped, 8, 255)), packet(with_byte(stamped, 8, 4))}) {
        TsWriter ts = transport({{2, kVideoPid}});
        ts.unit(kVideoPid, pes(0xE0, {1})).raw(bad).unit(kVideoPid, with_byte(pes(0xE0, {2}), 4, 0xFF));
        Sink video;
        EXPECT_EQ(Rig(ts.data()).attach({&video}).push_all(), 0);
        EXPECT_THAT(video.joined(), ElementsAre(1, 2));
    }
}

TEST(SplitTransportStream, DoesNotTakeATimeCodeForASyncByte) {
    for (const size_t place : {0U, 1U}) {
        Data file = transport({{2, kVideoPid}}, 192).unit(kVideoPid, pes(0xE0, pattern(900))).data();
        // Puts a false sync byte into the 4-byte time code of each packet. These are 192 bytes
        // apart just like the true ones at offset 4, so the spacing alone cannot tell them apart.
        for (size_t at = place; at < file.size(); at += 192) file[at] = 0x47;
        Sink video;
        EXPECT_EQ(Rig(file).attach({&video}).push_all(), 0);
        EXPECT_EQ(video.joined(), pattern(900));
    }
}

TEST(SplitTransportStream, ResumesAes3AtAHeaderAfterASeek) {
    const Data unit = pes(0xBD, join({from_hex("0190 0000"), Data(400, 0)}));
    Sink audio;
    Rig rig(transport({{6, kAudioPid, registration("BSSD")}}).unit(kAudioPid, unit).unit(kAudioPid, unit).data());
    // Lands one byte into the first audio packet, after the six table packets. The rest of that
    // unit comes without its header and is passed over, so the sizes below belong to the second
    // unit.
    EXPECT_EQ(mpegDemuxSeek(rig.attach({&audio}).instance, 1, 6 * 188 + 1), 0);
    EXPECT_EQ(rig.push_all(), 0);
    // The first packet has 184 - 9 - 4 = 171 bytes of sound, the next 184, and the last 400 - 171
    // - 184 = 45. The 0x0190 in the header is the frame size of 400.
    ASSERT_THAT(audio.sizes(), ElementsAre(171, 184, 45));
    EXPECT_EQ(sub_header(audio.units[0]), from_hex("0190 0000"));
    EXPECT_EQ(std::tuple(+audio.units[0].payload.flags, +audio.units[0].payload.frame_size),
              std::tuple(0x40001U, 400U));
    EXPECT_EQ(+audio.units[1].payload.flags, 0U);
}

TEST(SplitPva, KeepsAnAudioPacketWholeAcrossVideo) {
    // The cut after 50 bytes falls inside the first PES packet of 114, and the second PVA audio
    // packet holds its end and all of the next one.
    const Data sound = join({pes(0xC0, pattern(100), {.pts = 7}), pes(0xC0, {9}, {.pts = 8})});
    Sink video, audio;
    Rig rig(join({pva_packet(1, 1, 0x10, {0xFF, 0, 0, 0, 1}), pva_packet(2, 1, 0x10, slice(sound, 0, 50)),
                  pva_packet(1, 2, 0, {2}), pva_packet(1, 2, 0, {0xEE}), pva_packet(1, 3, 0x10, {0xEE}),
                  pva_packet(2, 2, 0, slice(sound, 50)), pva_packet(1, 200, 0, {3}), pva_packet(1, 200, 0, {4})}));
    EXPECT_EQ(rig.attach({&video, &audio}).push_all(), 0);
    // The first video packet opens with its 4-byte time. A repeated counter of 2 drops a packet,
    // and so does a time flag on a packet of one byte. The jump to 200 drops nothing, and the
    // second 200 after it is delivered too.
    EXPECT_THAT(video.joined(), ElementsAre(1, 2, 3, 4));
    EXPECT_THAT(video.times(), ElementsAre(0xFF000000));
    EXPECT_EQ(audio.joined(), join({pattern(100), {9}}));
    EXPECT_THAT(audio.times(), ElementsAre(7, 8));
}

}  // namespace
}  // namespace test::splitter
