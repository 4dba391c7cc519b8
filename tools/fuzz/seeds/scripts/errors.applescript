on t(a, b)
  try
    error "x" number 5
  on error m number n
    return {m, n, a, b}
  end try
end t
