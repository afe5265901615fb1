-- The bytecode bench's calls workload in Lua 5.4: a million script calls,
-- each reading and writing a table's fields and joining two strings, timed
-- by the interpreter's own clock; prints the milliseconds.
local function step(p)
  p.count = p.count + 1
  return p.name .. p.tag
end

local start = os.clock()
local p = {name = "box", tag = "-7", count = 0}
local i = 1000000.0
while i > 0 do
  step(p)
  i = i - 1
end
io.write(string.format("%.3f\n", (os.clock() - start) * 1000))
