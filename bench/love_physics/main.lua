-- LOVE's side of bench/compare_physics.sh: the pyramid of bench/pyramid_scene.h
-- in love.physics (pixels at 40 a metre, y down, as in the runner's room),
-- stepped 600 times at 60 Hz with 8 velocity and 3 position iterations,
-- three fresh pyramids; prints the time per step, each run's steps timed alone.
--
--     love bench/love_physics

local rows, halfBox, pitch = 20, 20, 44
local floorX, floorY, floorHalfWidth, floorHalfHeight = 2000, 2000, 1600, 20
local steps, runs = 600, 3

local function pyramid()
    local world = love.physics.newWorld(0, 10 * 40, true)
    local floor = love.physics.newBody(world, floorX, floorY, "static")
    love.physics.newFixture(floor, love.physics.newRectangleShape(2 * floorHalfWidth, 2 * floorHalfHeight)):setFriction(0.6)
    local shape = love.physics.newRectangleShape(2 * halfBox, 2 * halfBox)
    local top
    for row = 0, rows - 1 do
        local count = rows - row
        for k = 0, count - 1 do
            local x = floorX - (count - 1) * pitch / 2 + k * pitch
            local y = floorY - floorHalfHeight - halfBox - row * 2 * halfBox
            top = love.physics.newBody(world, x, y, "dynamic")
            local fixture = love.physics.newFixture(top, shape, 5)
            fixture:setFriction(0.6)
        end
    end
    return world, top
end

function love.load()
    love.physics.setMeter(40)
    local total = 0
    for _ = 1, runs do
        local world, top = pyramid()
        local startY = top:getY()
        local start = love.timer.getTime()
        for _ = 1, steps do world:update(1 / 60, 8, 3) end
        total = total + love.timer.getTime() - start
        if math.abs(top:getY() - startY) > halfBox then
            io.stderr:write("love_physics: the pyramid fell\n")
            love.event.quit(1)
            return
        end
        world:destroy()
    end
    io.write(string.format("love_physics us_per_step=%.1f\n", total * 1e6 / (steps * runs)))
    io.flush()
    love.event.quit(0)
end
