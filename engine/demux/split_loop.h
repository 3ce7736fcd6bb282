// The container loops, which take packets from a parser's reader and send their payload downstream.
#pragma once

#include <memory>

#include "container/input/reader.h"

namespace engine {

using container::Step;

class parser_struct;

class SplitLoop {
public:
    explicit SplitLoop(parser_struct& parser) : parser_(parser) {}
    virtual ~SplitLoop() = default;

    /// Reads until a packet has been handed on. What goes wrong downstream fails the parser instead of the step.
    virtual Step step() = 0;
    /// Before a seek.
    virtual void reset() {}

protected:
    parser_struct& parser_;
};

std::unique_ptr<SplitLoop> split_raw_es(parser_struct& parser);
/// For AC-3 frames that each follow 16 other bytes.
std::unique_ptr<SplitLoop> split_ac3_es(parser_struct& parser);
std::unique_ptr<SplitLoop> split_mpeg1_system(parser_struct& parser);
std::unique_ptr<SplitLoop> split_program_stream(parser_struct& parser);
std::unique_ptr<SplitLoop> split_transport_stream(parser_struct& parser);
std::unique_ptr<SplitLoop> split_pva(parser_struct& parser);

}  // namespace engine
