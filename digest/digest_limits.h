#pragma once
// Limits a digest shares with the digest databases made from it: a database record holds at most as many peptides
// as a window keeps.

namespace korva {

constexpr int kMaxDigestPeptides = 4000;  // peptides one window keeps

}  // namespace korva
