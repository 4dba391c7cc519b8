on t()
  set L to {1, "two", {a:3}}
  set end of L to 4
  repeat with x in L
    set y to x & "-"
  end repeat
  tell application "Google Chrome"
    set n to count of windows
  end tell
  return {L, y, n, 7 div 2, 7 mod 2, 2 ^ 3, "abc" contains "b", (3 as text) & "x"}
end t
