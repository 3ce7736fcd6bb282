#include "spl/aac/sbr_tables.h"

namespace SPL_AAC {
namespace {

// The SBR Huffman tables of ISO/IEC 14496-3 4.A.6.1.
/// t_huffman_env_1_5dB
constexpr CodeRun kTimeLevelFine[] = {{2, 2},  {3, 2},  {4, 2},  {5, 2},  {6, 2},  {7, 2},  {8, 2},  {9, 2},  {10, 2},
                                      {11, 1}, {12, 2}, {13, 3}, {14, 4}, {15, 2}, {16, 7}, {17, 4}, {18, 8}, {19, 72}};
/// f_huffman_env_1_5dB
constexpr CodeRun kFrequencyLevelFine[] = {{2, 2},  {3, 2},  {4, 2},   {5, 2},   {6, 2},  {7, 1},  {8, 3},
                                           {9, 3},  {10, 2}, {11, 4},  {12, 4},  {13, 4}, {14, 3}, {15, 2},
                                           {16, 5}, {17, 6}, {18, 13}, {19, 15}, {20, 46}};
/// t_huffman_env_bal_1_5dB
constexpr CodeRun kTimeBalanceFine[] = {{1, 1}, {2, 1}, {3, 1},  {4, 1},  {5, 1},  {6, 1},   {7, 1},
                                        {8, 1}, {9, 1}, {11, 2}, {12, 2}, {15, 1}, {16, 25}, {17, 10}};
/// f_huffman_env_bal_1_5dB
constexpr CodeRun kFrequencyBalanceFine[] = {{1, 1},  {2, 1},  {3, 1},  {4, 1},   {5, 1},  {6, 1},
                                             {7, 1},  {8, 1},  {9, 1},  {11, 3},  {12, 1}, {14, 1},
                                             {15, 1}, {16, 2}, {17, 1}, {18, 29}, {19, 2}};
/// t_huffman_env_3_0dB
constexpr CodeRun kTimeLevelCoarse[] = {{1, 1},  {2, 1},  {3, 1},  {4, 1},  {5, 1},  {6, 1},
                                        {7, 1},  {8, 1},  {9, 1},  {11, 2}, {12, 1}, {13, 2},
                                        {14, 5}, {15, 1}, {16, 4}, {17, 2}, {18, 3}, {19, 34}};
/// f_huffman_env_3_0dB
constexpr CodeRun kFrequencyLevelCoarse[] = {{1, 1},  {2, 1},  {3, 1},  {4, 1},   {5, 1},  {6, 1},  {8, 2},
                                             {9, 2},  {10, 2}, {11, 2}, {12, 2},  {13, 1}, {14, 2}, {15, 3},
                                             {16, 4}, {17, 4}, {18, 7}, {19, 10}, {20, 16}};
/// t_huffman_env_bal_3_0dB
constexpr CodeRun kTimeBalanceCoarse[] = {{1, 1}, {2, 1}, {3, 1}, {4, 1},  {5, 1},   {6, 1},
                                          {7, 1}, {8, 1}, {9, 1}, {12, 1}, {13, 13}, {14, 2}};
/// f_huffman_env_bal_3_0dB
constexpr CodeRun kFrequencyBalanceCoarse[] = {{1, 1}, {2, 1}, {3, 1},  {4, 1},  {5, 1},  {6, 1}, {7, 1},
                                               {8, 1}, {9, 1}, {11, 1}, {12, 1}, {13, 6}, {14, 8}};
/// t_huffman_noise_3_0dB
constexpr CodeRun kTimeNoiseLevel[] = {{1, 1}, {2, 1},  {3, 1},  {4, 1},   {5, 1}, {6, 1},
                                       {8, 2}, {10, 1}, {11, 1}, {13, 51}, {14, 2}};
/// t_huffman_noise_bal_3_0dB
constexpr CodeRun kTimeNoiseBalance[] = {{1, 1}, {2, 1}, {3, 1}, {5, 1}, {6, 1}, {8, 20}};

}  // namespace

constexpr SbrCodebooks kSbrFineEnvelope = {{7, kFrequencyLevelFine, kTimeLevelFine},
                                           {6, kFrequencyBalanceFine, kTimeBalanceFine}};
constexpr SbrCodebooks kSbrCoarseEnvelope = {{6, kFrequencyLevelCoarse, kTimeLevelCoarse},
                                             {5, kFrequencyBalanceCoarse, kTimeBalanceCoarse}};
constexpr SbrCodebooks kSbrNoise = {{5, kFrequencyLevelCoarse, kTimeNoiseLevel},
                                    {5, kFrequencyBalanceCoarse, kTimeNoiseBalance}};

constexpr std::array<SbrRateLimits, kSbrRateCount> kSbrRateLimits = {{
    {16000, 24, 48, 48, {-8, -7, -6, -5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7}},
    {22050, 17, 35, 48, {-5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 9, 11, 13}},
    {24000, 16, 32, 48, {-5, -3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 9, 11, 13, 16}},
    {32000, 16, 32, 48, {-6, -4, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 9, 11, 13, 16}},
    {44100, 12, 23, 35, {-4, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 9, 11, 13, 16, 20}},
    {48000, 11, 21, 32, {-4, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 9, 11, 13, 16, 20}},
    {64000, 10, 20, 32, {-4, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 9, 11, 13, 16, 20}},
    {88200, 7, 15, 32, {-2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 9, 11, 13, 16, 20, 24}},
    {96000, 7, 13, 32, {-2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 9, 11, 13, 16, 20, 24}},
}};

}  // namespace SPL_AAC
