// The header classes of the formats that have sequences, groups and pictures.
#pragma once

namespace parser_manager {

constexpr int kSequenceClass = 60;
constexpr int kGopClass = 50;
constexpr int kPictureClass = 30;

}  // namespace parser_manager
