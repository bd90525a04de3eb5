% Define Data
Data = {};
nSeries = length(Data);

% Define Labels
XName = 'x';
YName = 'y';
Title = 'no_series';
Series = {};

% Define Colors
Colors = {};

% Plot
figure;
for i = 1:nSeries
    Data_i = Data{i};
    plot(Data_i(1,:), Data_i(2,:), 'Color', Colors{i});
    hold on;
end
hold off;

legend(Series);
xlabel(XName);
ylabel(YName);
title(sprintf('\\bf{%s}', Title), 'FontSize', 12);

% Sample Spline Interpolation
% y = spline(Data{i}(1,:), Data{i}(2,:), x);
%    i .. index of the series
%    x .. single value or vector for desired values
%         e.g. x = 0.3 to evaluate at this point
%         or   x = 0:0.05:10 for refined data series.

% Save limits of previous plot for better comparison
xlim_prev = xlim;
ylim_prev = ylim;

figure;
for i = 1:nSeries
    % Sort in case the points have been gathered randomly
    Data_i = (sortrows((Data{i})', 1))';
    % A spline needs two points at least
    if size(Data_i, 2) < 2, continue; end

    % Refine x vector: 10 times as much points
    n = size(Data_i, 2) * 10;
    x_1 = Data_i(1,1);
    x_end = Data_i(1,end);
    x = x_1:(x_end-x_1)/(n-1):x_end;

    % Interpolate y vector accordingly
    y = spline(Data_i(1,:), Data_i(2,:), x);

    % Plot series
    plot(x, y, 'Color', Colors{i});
    hold on;
end
hold off;

legend(Series);
xlabel(XName);
ylabel(YName);
title(sprintf('\\bf{%s (Interpolated)}', Title), 'FontSize', 12);
xlim(xlim_prev);
ylim(ylim_prev);
