// The characters a copied text carries without showing them: zero-width spaces and
// joiners, the direction marks and embeddings, the word joiner and the invisible
// operators, the byte order mark. Code page 936 has none of them, so a paste would
// bring each in as '?' inside a link: the paste drops them. The no-break space is
// pasted as a plain space.
#pragma once

namespace qv {

// One test per unit, without branches, so a loop over a slice does many at a time.
//   IsUnseenMark(0x200B) == true, IsUnseenMark(0x00A0) == false
[[nodiscard]] constexpr bool IsUnseenMark(char32_t u) {
  return (u - 0x200Bu <= 0x200Fu - 0x200Bu) | (u - 0x202Au <= 0x202Eu - 0x202Au) |
         (u - 0x2060u <= 0x2069u - 0x2060u) | (u == 0xFEFFu);
}
inline constexpr char32_t kNoBreakSpace = 0x00A0;

}  // namespace qv
