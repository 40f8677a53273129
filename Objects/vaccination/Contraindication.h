#pragma once

namespace zvVaccination {

// The contraindication reason code a reaction (by its entry number) is stored with.
// Reasons other than the four known reactions are 10, and the user is asked first.
int ContraindicationReason(int ReactionEntry);
constexpr int OtherReason = 10;

} // namespace zvVaccination
