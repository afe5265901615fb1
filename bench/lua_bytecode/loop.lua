-- The bytecode bench's loop in Lua 5.4: 10 million iterations of the same
-- arithmetic, timed by the interpreter's own clock; prints the milliseconds.
local start = os.clock()
local i = 10000000.0
while i > 0 do
  i = i * 3 / 3 - 1
end
io.write(string.format("%.3f\n", (os.clock() - start) * 1000))
